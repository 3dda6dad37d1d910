// What tests need to prove that nothing leaks and to force every path. tests/support/host_scopes.h wraps these.
#pragma once

#include "host/api/basics.h"

namespace kov {

// Ids that have been handed out and not freed.
KOV_API int64_t HostLiveObjectCount();

// HostMemory blocks that have not been freed, those that hold the pixels of buffers included.
KOV_API int64_t HostLiveBlockCount();

// The sizes asked for of those blocks, added up.
KOV_API int64_t HostLiveBlockBytes();

// The most that HostLiveBlockBytes has been since the previous call, which starts it again from what is live now.
KOV_API int64_t HostTakePeakBlockBytes();

enum class CallRouting : int64_t {
  kByDepth,  // outermost calls recorded, nested ones direct
  kAlwaysDirect,
  kAlwaysRecorded,
};

// Settings of the whole process.
enum class Override {
  kWorkerCount,       // K_DEFAULT: the processors that the process may use
  kFeatureMask,       // kAllFeatures at first
  kCacheSizeKb,       // K_DEFAULT: as detected
  kCallRouting,       // a CallRouting
  kArgumentChecking,  // K_ON or K_OFF
};

// Returns the value that it replaces.
KOV_API int64_t HostOverride(Override what, int64_t value);

// Makes the n-th allocation from now fail, once; 1 is the next, 0 none. Every HostMemory block and every new id counts,
// on any thread. Returns what was left of the previous countdown: 0 if its failure has happened.
KOV_API int64_t HostFailAllocation(int64_t n);

}  // namespace kov
