// Scopes that change a setting of the host and put it back, and a check for leaks.
#pragma once

#include <vector>

#include "host/host_api.h"

namespace kov::test {

template <Override What, typename Value = int64_t>
class OverrideScope {
 public:
  explicit OverrideScope(Value value) : previous_(HostOverride(What, static_cast<int64_t>(value))) {}
  ~OverrideScope() { HostOverride(What, previous_); }
  OverrideScope(const OverrideScope&) = delete;
  OverrideScope& operator=(const OverrideScope&) = delete;

 private:
  int64_t previous_;
};

using WorkerCountScope = OverrideScope<Override::kWorkerCount>;
using FeatureMaskScope = OverrideScope<Override::kFeatureMask>;  // 0, kFeatureSse or kAllFeatures
using CacheSizeScope = OverrideScope<Override::kCacheSizeKb>;
using CallRoutingScope = OverrideScope<Override::kCallRouting, CallRouting>;
using ArgumentCheckingScope = OverrideScope<Override::kArgumentChecking>;  // K_ON or K_OFF

// Sets every work threshold. Whatever is set within the scope is put back too.
class ThresholdScope {
 public:
  explicit ThresholdScope(int64_t work);
  ~ThresholdScope();
  ThresholdScope(const ThresholdScope&) = delete;
  ThresholdScope& operator=(const ThresholdScope&) = delete;

 private:
  std::vector<int64_t> integers_;
  std::vector<double> reals_;
};

// Even the smallest work is shared among the workers.
class SplitEverythingScope : ThresholdScope {
 public:
  SplitEverythingScope() : ThresholdScope(0) {}
};

// Makes the n-th host allocation of its scope fail.
class FailingAllocationScope {
 public:
  explicit FailingAllocationScope(int64_t n) { HostFailAllocation(n); }
  ~FailingAllocationScope() { HostFailAllocation(0); }
  FailingAllocationScope(const FailingAllocationScope&) = delete;
  FailingAllocationScope& operator=(const FailingAllocationScope&) = delete;

  // Whether that many allocations have been made.
  bool HasFailed() const {
    const int64_t left = HostFailAllocation(0);
    HostFailAllocation(left);
    return left == 0;
  }
};

// Fails the test if its scope ends with other numbers of host objects or memory blocks than it began with.
class LeakCheck {
 public:
  LeakCheck() = default;
  ~LeakCheck();
  LeakCheck(const LeakCheck&) = delete;
  LeakCheck& operator=(const LeakCheck&) = delete;

 private:
  int64_t objects_ = HostLiveObjectCount();
  int64_t blocks_ = HostLiveBlockCount();
};

}  // namespace kov::test
