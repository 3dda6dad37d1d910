/*
 * Holds process-wide settings that can be replaced while the program runs, as atomics that any
 * thread may read. HostOverride and HostFailAllocation return the previous value, so a caller can
 * restore it.
 */
#include "host/runtime/overrides.h"

#include <atomic>

#include "host/api/processor.h"

namespace kov {
namespace {

std::atomic<int64_t> workerCount = K_DEFAULT;
std::atomic<int64_t> featureMask = kAllFeatures;
std::atomic<int64_t> cacheSizeKb = K_DEFAULT;
std::atomic<int64_t> callRouting = static_cast<int64_t>(CallRouting::kByDepth);
std::atomic<int64_t> argumentChecking = K_ON;

std::atomic<int64_t> allocationsUntilFailure = 0;

std::atomic<int64_t>& Word(Override what) {
  switch (what) {
    case Override::kWorkerCount:
      return workerCount;
    case Override::kFeatureMask:
      return featureMask;
    case Override::kCacheSizeKb:
      return cacheSizeKb;
    case Override::kCallRouting:
      return callRouting;
    case Override::kArgumentChecking:
      break;
  }
  // Also serves values that the switch does not list.
  return argumentChecking;
}

}  // namespace

int64_t host::OverrideValue(Override what) { return Word(what); }

bool host::AllocationMustFail() {
  // Counts down to the one allocation that fails. After HostFailAllocation(2), the first call
  // takes 2 and returns false, the second takes 1 and returns true, and later ones find 0. A
  // failed exchange reloads left, so no two threads take the same count.
  int64_t left = allocationsUntilFailure;
  while (left > 0 && !allocationsUntilFailure.compare_exchange_weak(left, left - 1)) {
  }
  return left == 1;
}

int64_t HostOverride(Override what, int64_t value) { return Word(what).exchange(value); }

int64_t HostFailAllocation(int64_t n) { return allocationsUntilFailure.exchange(n); }

}  // namespace kov
