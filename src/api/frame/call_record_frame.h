#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace kov::pat {

// Added to a record's count word when its last parameter is the return slot.
inline constexpr uint32_t kHasReturnSlot = 0x10000;

// Answers the host's queries about a record: 1 for query 1, else 0. `answer` may be null.
bool DirectCallHook(int64_t query, int64_t* answer);

// Creates a record in `area` with the module's flags added to the description's, and registers DirectCallHook on it.
CallRecord* AllocCallRecordWithHook(CallDescription description, CallRecordArea& area);

// One call record, which lives on the stack of its export.
class CallRecordFrame {
 public:
  // The frame adds its own bits to the description's flags.
  explicit CallRecordFrame(CallDescription description);
  ~CallRecordFrame() { HostFreeCallRecord(record_); }
  CallRecordFrame(const CallRecordFrame&) = delete;
  CallRecordFrame& operator=(const CallRecordFrame&) = delete;

  CallRecord* Record() const { return record_; }

 private:
  CallRecordArea area_;
  CallRecord* record_;
};

// While it lives, the host does not look at the calls that this thread's operation is made of.
class Setting1607Guard {
 public:
  Setting1607Guard() {
    if (wasOn_) HostIndexedControl(ThreadItem::kObservesInnerCalls, K_OFF);
  }
  ~Setting1607Guard() {
    if (wasOn_) HostIndexedControl(ThreadItem::kObservesInnerCalls, K_ON);
  }
  Setting1607Guard(const Setting1607Guard&) = delete;
  Setting1607Guard& operator=(const Setting1607Guard&) = delete;

 private:
  const bool wasOn_ = HostIndexedInquire(ThreadItem::kObservesInnerCalls) == K_ON;
};

}  // namespace kov::pat
