/*
 * Maps engine handles to records through one growing table, in which the handle is the index.
 * Registration takes two steps: reserving a slot under a kind, then storing the pointer. Each
 * table operation takes the same mutex, and the typed lookups check the kind before they cast the
 * untyped pointer.
 */
#include "engine/model/registry.h"

#include <mutex>

#include "foundation/containers/dyn_array.h"

namespace kov::pat {
namespace {

struct RegistryEntry {
  RecordKind kind = RecordKind::kFree;
  void* record = nullptr;
};

class EngineRegistry {
 public:
  EngineHandle Reserve(RecordKind kind) {
    const std::lock_guard lock(lock_);
    if (entries_.IsEmpty()) {
      entries_.SetGrowStep(kGrowStep);
      entries_.Append({});  // the slot of kNoEngineHandle
    }
    // Searches from the end, so the highest free slot is reused first: with 2 and 3 free among 1
    // to 4, the result is 3. A released handle can therefore come back for another record.
    for (EngineHandle handle = entries_.LastIndex(); handle > kNoEngineHandle; --handle) {
      if (entries_[handle].kind != RecordKind::kFree) continue;
      // The record pointer is null until Store is called.
      entries_[handle] = {kind};
      return handle;
    }
    entries_.Append({kind});
    return entries_.LastIndex();
  }

  void Store(EngineHandle handle, void* record) {
    const std::lock_guard lock(lock_);
    if (IsSlot(handle)) entries_[handle].record = record;
  }

  // Clears only the entry; the record it pointed to is not freed.
  void Release(EngineHandle handle) {
    const std::lock_guard lock(lock_);
    if (IsSlot(handle)) entries_[handle] = {};
  }

  // A free entry for a handle that is out of range.
  RegistryEntry EntryAt(EngineHandle handle) {
    const std::lock_guard lock(lock_);
    // Returns a copy, because a reference could dangle once the lock is gone and an append moves
    // the array. The lock does not cover later use of the record.
    return IsSlot(handle) ? entries_[handle] : RegistryEntry{};
  }

 private:
  static constexpr int64_t kGrowStep = 512;

  bool IsSlot(EngineHandle handle) const { return handle > kNoEngineHandle && handle < entries_.Count(); }

  std::mutex lock_;
  DynArray<RegistryEntry> entries_;
};

// Ready before any code runs, so that an application's own static objects can make and free models.
constinit EngineRegistry registry;

}  // namespace

EngineHandle RegisterRecord(RecordKind kind) { return registry.Reserve(kind); }
void StoreModelRecord(EngineHandle handle, ModelRecord* record) { registry.Store(handle, record); }
void StoreResultRecord(EngineHandle handle, ResultRecord* record) { registry.Store(handle, record); }
void ReleaseRegistrySlot(EngineHandle handle) { registry.Release(handle); }

ModelRecord* ModelRecordOf(EngineHandle handle) {
  const RegistryEntry entry = registry.EntryAt(handle);
  // Both kinds hold a ModelRecord, so the cast fits either.
  const bool isModel = entry.kind == RecordKind::kModel || entry.kind == RecordKind::kOverscanModel;
  return isModel ? static_cast<ModelRecord*>(entry.record) : nullptr;
}

ResultRecord* ResultRecordOf(EngineHandle handle) {
  const RegistryEntry entry = registry.EntryAt(handle);
  return entry.kind == RecordKind::kResult ? static_cast<ResultRecord*>(entry.record) : nullptr;
}

}  // namespace kov::pat
