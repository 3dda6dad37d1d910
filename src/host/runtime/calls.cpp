/*
 * Holds a call as data, so that it can be checked and run later. A record is built in the caller's
 * storage by HostAllocCallRecord, filled by HostCallAdd, run by HostCallExecute and ended by
 * HostFreeCallRecord. Running it checks the recorded ids first and then hands the record to its
 * twin, which can read the parameters back with HostCallGet. The notices for direct calls change
 * the same per-thread depth that routing by depth consults.
 */
#include "host/api/calls.h"

#include <algorithm>
#include <array>
#include <memory>

#include "host/runtime/call_errors.h"
#include "host/runtime/overrides.h"
#include "host/runtime/registry.h"
#include "host/runtime/thread_state.h"

namespace kov {

using namespace host;

struct CallRecord {
  CallDescription description;
  CallHook hook = nullptr;
  int64_t resultArraySize = 0;
  std::array<CallParam, kMaxCallParams> params;
};

// Records are built in raw areas that callers provide, so a record that outgrows the area or its
// alignment must not compile.
static_assert(sizeof(CallRecord) <= sizeof(CallRecordArea));
static_assert(alignof(CallRecordArea) % alignof(CallRecord) == 0);

namespace {

// A bit in a descriptor's direction that lets K_NULL pass CheckId.
constexpr uint32_t kMayBeNull = 0x800;

bool IsParamIndex(int index) { return index >= 1 && index <= kMaxCallParams; }

const wchar_t* WrongIdMessage(ObjectType wanted) {
  switch (wanted) {
    case ObjectType::kImage:
      return L"The id does not name an image.";
    case ObjectType::kSystem:
      return L"The id does not name a system.";
    case ObjectType::kGraphicsContext:
      return L"The id does not name a graphics context.";
    case ObjectType::kModel:
      return L"The id does not name a model.";
    case ObjectType::kResult:
      return L"The id does not name a result.";
    case ObjectType::kModelOrResult:
      return L"The id does not name a model or result.";
    case ObjectType::kImageOrGraphicList:
      return L"The id does not name an image or graphic list.";
    default:
      return L"The id does not name an object of the right kind.";
  }
}

// The special ids are settled before the lookup: K_DEFAULT passes only for systems and graphics
// contexts, K_NULL only with its bit set. Any other id must name an object of a type that
// satisfies the descriptor.
void CheckId(KovId id, ParamDescriptor descriptor) {
  const bool hasDefault = descriptor.type == ObjectType::kSystem || descriptor.type == ObjectType::kGraphicsContext;
  if (id == K_DEFAULT && hasDefault) return;
  if (id == K_NULL && (static_cast<uint32_t>(descriptor.direction) & kMayBeNull) != 0) return;
  Require(Satisfies(TypeOfObject(id), descriptor.type), WrongIdMessage(descriptor.type));
}

void CheckIdArray(const CallParam& param) {
  // An array without elements may be null, since the loop then reads nothing.
  Require(param.count <= 0 || param.pointer != nullptr, L"The array of ids is null.");
  const auto* ids = static_cast<const KovId*>(param.pointer);
  for (int64_t i = 0; i < param.count; ++i) CheckId(ids[i], param.descriptor);
}

// Checks single ids and arrays of ids; parameters of other kinds pass as they are.
bool CanExecute(const CallRecord& record) {
  return Serve([&] {
    Require(record.description.twin != nullptr, L"The call has nothing to run.", ErrorCode::kInvalidOperation);
    for (const CallParam& param : record.params) {
      if (param.kind == ParamKind::kId) CheckId(param.integer, param.descriptor);
      if (param.kind == ParamKind::kIdArray) CheckIdArray(param);
    }
    return true;
  });
}

}  // namespace

bool HostInquire(CallItem item) {
  if (item == CallItem::kAllowsUnrecordedCalls) return true;
  const auto routing = static_cast<CallRouting>(OverrideValue(Override::kCallRouting));
  // By depth, a call is direct only within another one: at depth 0 the answer is false, from 1 on
  // true.
  return routing == CallRouting::kByDepth ? ThisThread().callDepth > 0 : routing == CallRouting::kAlwaysDirect;
}

void HostControl(CallNotice notice) { notice == CallNotice::kBeginDirectCall ? BeginCall() : EndCall(); }

// The record lives inside the area, which must outlast it.
CallRecord* HostAllocCallRecord(const CallDescription& description, CallRecordArea& area) {
  return new (area.bytes) CallRecord{description};
}

// Ends the record's life but releases no storage; the area remains its owner's.
void HostFreeCallRecord(CallRecord* record) { std::destroy_at(record); }

const CallDescription& HostCallDescription(const CallRecord* record) { return record->description; }

void HostControl(CallRecord* record, CallHook hook) { record->hook = hook; }

int64_t HostInquire(const CallRecord* record, RecordItem item) {
  return item == RecordItem::kResultArraySize ? record->resultArraySize : 0;
}

void HostControl(CallRecord* record, RecordItem item, int64_t value) {
  if (item == RecordItem::kResultArraySize) record->resultArraySize = value;
}

void HostCallExecute(CallRecord* record) {
  // The scope opens before the check, so that check and twin run as parts of one call.
  const DirectCallScope call;
  if (CanExecute(*record)) record->description.twin(record);
}

bool HostCheckId(KovId id, ParamDescriptor descriptor) {
  return Serve([&] {
    CheckId(id, descriptor);
    return true;
  });
}

// Any value but K_OFF leaves checking on.
bool HostCallCheckArgs(const CallRecord* /*record*/) { return OverrideValue(Override::kArgumentChecking) != K_OFF; }

// Counts the parameters present, not the highest index: with only 1 and 3 added, the result is 2.
int64_t HostCallParamCount(const CallRecord* record) {
  return std::count_if(record->params.begin(), record->params.end(),
                       [](const CallParam& param) { return param.kind != ParamKind::kAbsent; });
}

void HostCallAdd(CallRecord* record, int index, const CallParam& param) {
  Serve([&] {
    Require(IsParamIndex(index), L"The call has no room for this parameter.");
    // Indices start at 1, so parameter 1 is in element 0. Adding an index again replaces its
    // parameter.
    record->params[index - 1] = param;
  });
}

const CallParam& HostCallGet(const CallRecord* record, int index) {
  // Static, because a reference to it is returned for an index out of range. Other references
  // point into the record and end with it.
  static constexpr CallParam kAbsent;
  return IsParamIndex(index) ? record->params[index - 1] : kAbsent;
}

}  // namespace kov
