/*
 * Drops the occurrences outside the model's angle range or search window, then those below a
 * threshold, and sorts the rest, each time within the caller's list.
 */
#include "engine/overscan/overscan_results.h"

#include <algorithm>

#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

bool IsOutsideRange(double angle, const OverscanAngleSettings& settings, double tolerance) {
  if (settings.fullTurn) return false;
  // With a nominal angle of 10, deltas of 20 and a tolerance of 1, 350 degrees lies 340 above the
  // nominal one. It is kept, since 340 is not below 360 - 20 - 1 = 339.
  const double aboveNominal = NormalizeAngle360(angle - settings.angle);
  return aboveNominal > settings.deltaPos + tolerance && aboveNominal < kDegreesPerTurn - settings.deltaNeg - tolerance;
}

bool IsOutsideSpan(double coordinate, int64_t start, int64_t size) {
  const auto first = static_cast<double>(start);
  // Both ends count: a start of 10 and a size of 5 admit 10 to 14.
  return size != 0 && (coordinate < first || coordinate > first + static_cast<double>(size) - 1);
}

}  // namespace

void FilterAngleResults(const OverscanModel& model, OverscanResults& results) {
  const PixelRect& window = model.GetRegion();
  std::erase_if(results, [&](const OverscanOccurrence& occurrence) {
    const Pose& pose = occurrence.pose;
    return IsOutsideRange(pose.angle, model.SettingsInForce(), model.GetAngleParam1395()) ||
           IsOutsideSpan(pose.position.x, window.x, window.width) ||
           IsOutsideSpan(pose.position.y, window.y, window.height);
  });
}

void SortAngleResults(OverscanResults& results, double threshold) {
  std::erase_if(results, [&](const OverscanOccurrence& occurrence) { return occurrence.score < threshold; });
  std::stable_sort(results.begin(), results.end(), CompareScoresDescending);
}

}  // namespace kov::pat
