// Settings of the process, of its one system, and of the calling thread.
#pragma once

#include "host/api/basics.h"

namespace kov {

// All are stored atomically and read back as written. They start at 0 unless stated.
enum class AppItem : int64_t {
  kStopRequested = 8,
  kAllocationPolicy = 15006,  // kOnlyHostSystemsAllocate, kRetryFailedAllocations or 0
  kKernelPath = 15007,        // the kernel family that a module used last
  // Checks and error recording stay on whatever these three hold.
  kErrorPresentation = 0x1003A9A,
  kErrorPrinting = 0x1003AAE,  // starts at K_ON; K_OFF silences the error callback on the thread that set it
  kCallTracing = 0x41000000,
};

inline constexpr int64_t kOnlyHostSystemsAllocate = 4;
inline constexpr int64_t kRetryFailedAllocations = 5;

KOV_API int64_t HostAppInquire(AppItem item);
KOV_API void HostAppControl(AppItem item, int64_t value);

enum class SystemItem : int64_t {
  kType = 2009,                    // kHostSystemType
  kReportsModelDepth = 10274,      // K_OFF; with K_ON here or in the next, models tell their stored element size
  kReportsModelDepthAlso = 10276,  // K_OFF
  kFeatureBits = 17002,            // 0
};

inline constexpr int64_t kHostSystemType = 1000;

// There is one system, this computer, so no service takes a system's id.
KOV_API int64_t HostSysInquire(SystemItem item);

// Lets a test pose as another kind of system.
KOV_API void HostSysControl(SystemItem item, int64_t value);

enum class ThreadItem : int64_t {
  kObservesInnerCalls = 1607,  // K_ON at first; operations that are made of other calls turn it off meanwhile
};

KOV_API int64_t HostIndexedInquire(ThreadItem item);
KOV_API void HostIndexedControl(ThreadItem item, int64_t value);

enum class TimerItem : int64_t { kSeconds = 0x30000 };

// A steady clock; only differences mean anything.
KOV_API double HostDefaultInquire(TimerItem item);

}  // namespace kov
