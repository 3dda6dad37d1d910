#include "host/runtime/registry.h"

#include <atomic>
#include <mutex>

#include "host/runtime/overrides.h"

namespace kov::host {
namespace {

// An id is a serial number above the index of its slot, so that a slot's next object gets another id. All ids lie
// between 2^40 and 2^53: clear of the constants that share arguments with them, and exact as doubles.
constexpr int kIndexBits = 22;
constexpr int64_t kSlotLimit = int64_t{1} << kIndexBits;
constexpr int64_t kFirstSerial = int64_t{1} << (40 - kIndexBits);
constexpr int64_t kSerialLimit = int64_t{1} << (53 - kIndexBits);
constexpr int64_t kSlotsPerChunk = 1024;
constexpr int64_t kNoSlot = -1;

struct Slot {
  std::atomic<KovId> id = 0;
  std::atomic<Object*> object = nullptr;
  int64_t nextFree = kNoSlot;
};

// Chunks never move and are never freed, which is what lets readers go without the lock.
std::atomic<Slot*> chunks[kSlotLimit / kSlotsPerChunk];

std::mutex mutex;  // guards the following
int64_t slotsInUse = 0;
int64_t firstFree = kNoSlot;
int64_t nextSerial = kFirstSerial;
int64_t liveObjects = 0;

int64_t IndexOf(KovId id) { return id & (kSlotLimit - 1); }

Slot* SlotAt(int64_t index) {
  Slot* chunk = chunks[index / kSlotsPerChunk].load(std::memory_order_acquire);
  return chunk != nullptr ? &chunk[index % kSlotsPerChunk] : nullptr;
}

Slot* SlotOf(KovId id) {
  Slot* slot = SlotAt(IndexOf(id));
  return id != 0 && slot != nullptr && slot->id.load(std::memory_order_acquire) == id ? slot : nullptr;
}

int64_t TakeFreeIndex() {
  if (const int64_t index = firstFree; index != kNoSlot) {
    firstFree = SlotAt(index)->nextFree;
    return index;
  }
  if (slotsInUse == kSlotLimit) throw std::bad_alloc();
  if (slotsInUse % kSlotsPerChunk == 0) chunks[slotsInUse / kSlotsPerChunk] = new Slot[kSlotsPerChunk];
  return slotsInUse++;
}

int64_t TakeSerial() {
  if (nextSerial == kSerialLimit) nextSerial = kFirstSerial;
  return nextSerial++;
}

std::unique_ptr<Object> Detach(KovId id) {
  const std::lock_guard lock(mutex);
  Slot* slot = SlotOf(id);
  if (slot == nullptr) return nullptr;
  slot->id.store(0, std::memory_order_release);
  slot->nextFree = firstFree;
  firstFree = IndexOf(id);
  --liveObjects;
  return std::unique_ptr<Object>(slot->object.exchange(nullptr));
}

}  // namespace

KovId Register(std::unique_ptr<Object> object) {
  if (AllocationMustFail()) throw std::bad_alloc();
  const std::lock_guard lock(mutex);
  const int64_t index = TakeFreeIndex();
  const KovId id = TakeSerial() << kIndexBits | index;
  Slot* slot = SlotAt(index);
  slot->object.store(object.release(), std::memory_order_relaxed);
  slot->id.store(id, std::memory_order_release);
  ++liveObjects;
  return id;
}

// The object goes after the lock was released, since it may own further ids.
void Unregister(KovId id) { Detach(id).reset(); }

Object* FindObject(KovId id) {
  const Slot* slot = SlotOf(id);
  return slot != nullptr ? slot->object.load(std::memory_order_relaxed) : nullptr;
}

}  // namespace kov::host

int64_t kov::HostLiveObjectCount() {
  const std::lock_guard lock(host::mutex);
  return host::liveObjects;
}
