/*
 * Builds call records for the exports. The module's flags go into the description before the host
 * creates the record, and DirectCallHook is registered right after; a CallRecordFrame also sets
 * the lent-area flag, since its record uses the frame's own area_.
 */
#include "api/frame/call_record_frame.h"

namespace kov::pat {
namespace {

constexpr uint32_t kModuleRecordFlags = 0x41;
constexpr uint32_t kRecordIsInLentArea = 0x02000000;
constexpr int64_t kQueryRunsDirectly = 1;

}  // namespace

bool DirectCallHook(int64_t query, int64_t* answer) {
  const bool isKnown = query == kQueryRunsDirectly;
  if (answer != nullptr) *answer = isKnown ? 1 : 0;
  return isKnown;
}

CallRecord* AllocCallRecordWithHook(CallDescription description, CallRecordArea& area) {
  description.flags |= kModuleRecordFlags;
  CallRecord* record = HostAllocCallRecord(description, area);
  HostControl(record, DirectCallHook);
  return record;
}

CallRecordFrame::CallRecordFrame(CallDescription description) {
  description.flags |= kRecordIsInLentArea;
  record_ = AllocCallRecordWithHook(description, area_);
}

}  // namespace kov::pat
