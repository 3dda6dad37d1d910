/*
 * Swaps the host's work thresholds for one test value and puts the old values back, and compares
 * live host counts when a scope ends. The two tables fix the order of saving and restoring, so a
 * saved value finds its threshold by index alone.
 */
#include "support/host_scopes.h"

#include <gtest/gtest.h>

#include <array>

namespace kov::test {
namespace {

constexpr std::array kIntegerThresholds = {&HostMpScoreMapThresholdSse2, &HostMpPeakScanThreshold1,
                                           &HostMpPeakScanThreshold2};

constexpr std::array kRealThresholds = {
    &HostMpScoreMapThresholdAvx2Narrow,    &HostMpScoreMapThresholdAvx2Wide, &HostMpPositionSumsThresholdC,
    &HostMpPositionSumsThresholdSse2,      &HostMpPositionSumsThresholdAvx2, &HostMpPositionSumsThresholdAvx2Step2,
    &HostMpPositionDiffThresholdC,         &HostMpPositionDiffThresholdSse2, &HostMpPositionDiffThresholdAvx2,
    &HostMpPositionDiffThresholdAvx2Step2, &HostMpWindowedThresholdAvx2,     &HostMpWindowedThresholdSse41,
};

}  // namespace

ThresholdScope::ThresholdScope(int64_t work) {
  // exchange sets the new value and hands back the old one, which is kept for the destructor.
  for (auto* threshold : kIntegerThresholds) integers_.push_back(threshold->exchange(work));
  for (auto* threshold : kRealThresholds) reals_.push_back(threshold->exchange(static_cast<double>(work)));
}

ThresholdScope::~ThresholdScope() {
  for (size_t i = 0; i < integers_.size(); ++i) *kIntegerThresholds[i] = integers_[i];
  for (size_t i = 0; i < reals_.size(); ++i) *kRealThresholds[i] = reals_[i];
}

LeakCheck::~LeakCheck() {
  // EXPECT lets the second count be checked even when the first differs.
  EXPECT_EQ(HostLiveObjectCount(), objects_) << "host objects do not balance";
  EXPECT_EQ(HostLiveBlockCount(), blocks_) << "host memory blocks do not balance";
}

}  // namespace kov::test
