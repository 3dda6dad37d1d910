// Setting up searches over angles, and judging what they find.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/api_fixture.h"

namespace kov::test {

struct AngleRange {
  double start = 0;
  double below = 180;
  double above = 180;
};

inline void SetAngleRange(KovId model, const AngleRange& range = {}) {
  KpatSetAngle(model, K_ANGLE_SWITCH, K_ON);
  KpatSetAngle(model, K_ANGLE_START, range.start);
  KpatSetAngle(model, K_ANGLE_RANGE_BELOW, range.below);
  KpatSetAngle(model, K_ANGLE_RANGE_ABOVE, range.above);
}

// The settings for a precise angle. The model is not preprocessed yet.
inline void SetPreciseAngleSearch(KovId model, const AngleRange& range = {}) {
  SetAngleRange(model, range);
  KpatSetAngle(model, K_ANGLE_ACCURACY, 0.1);
  KpatSetAngle(model, K_ANGLE_INTERPOLATION, K_INTERPOLATE_BILINEAR);
  KpatSetAccuracy(model, K_ACCURACY_FINE);
  KpatSetCertainty(model, 100);
}

// The turned copies of an overscan model show what lay round its rectangle, so that must turn with it. This is a larger
// workpiece which has the pattern in its middle and covers the circle that the pattern's corners sweep.
inline Workpiece CarrierOf(Workpiece pattern) {
  pattern.width = pattern.height = std::llround(std::hypot(pattern.width, pattern.height));
  return pattern;
}

// An overscan model of the pattern, cut from its carrier. Scenes for it are made with the carrier too.
inline Model TeachOnCarrier(const Workpiece& pattern) {
  const int64_t margin = CarrierOf(pattern).width;
  const PixelSize size = {pattern.width + 2 * margin, pattern.height + 2 * margin};
  const Pose centre = {static_cast<double>(size.width - 1) / 2, static_cast<double>(size.height - 1) / 2};
  const HostImage image = ToImage(SceneWith(CarrierOf(pattern), {centre}, size));
  return Teach(image, {margin, margin, pattern.width, pattern.height}, K_MODEL_OVERSCAN);
}

// The score that the sums kept of a result's first occurrence give.
inline double ScoreFromSums(KovId result) {
  const auto value = [&](int64_t type) { return ValuesOf(result, type).at(0); };
  const double count = value(K_RESULT_MODEL_PIXELS);
  const double modelSum = value(K_RESULT_MODEL_SUM);
  const double targetSum = value(K_RESULT_TARGET_SUM);
  const double covariance = count * value(K_RESULT_CROSS_SUM) - modelSum * targetSum;
  const double variances = (count * value(K_RESULT_MODEL_SUM_SQUARES) - modelSum * modelSum) *
                           (count * value(K_RESULT_TARGET_SUM_SQUARES) - targetSum * targetSum);
  return 100 * covariance * covariance / variances;
}

struct PoseTolerance {
  double pixels = 0.25;
  double degrees = 0.1;
};

// Whether there is exactly one occurrence at each pose, with its angle, and no other; and the best comes first.
inline ::testing::AssertionResult AreAtPoses(const std::vector<Occurrence>& occurrences, const std::vector<Pose>& poses,
                                             PoseTolerance tolerance = {}) {
  if (auto placed = AreAt(occurrences, poses, tolerance.pixels); !placed) return placed;
  const std::string found = ::testing::PrintToString(occurrences);
  for (const Pose& pose : poses) {
    const auto matches = [&](const Occurrence& occurrence) {
      return AreAt({occurrence}, {pose}, tolerance.pixels) &&
             AngleDistance(occurrence.angle, pose.angle) <= tolerance.degrees;
    };
    if (std::ranges::none_of(occurrences, matches)) {
      return ::testing::AssertionFailure() << "expected the angle " << pose.angle << ", found " << found;
    }
  }
  if (std::ranges::is_sorted(occurrences, std::greater(), &Occurrence::score)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not in the order of their scores: " << found;
}

}  // namespace kov::test
