/*
 * Lists the angles of a coarse search, and wraps or shifts single angles for the refinement.
 * CoarseAngles leaves its angles unwrapped, so its caller passes them through WrapAngle.
 * ProbeAngle wraps for itself.
 */
#include "engine/angle/angle_steps.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

int64_t StepsToCover(double range, double step) {
  constexpr double kNegligibleShareOfStep = 0.001;
  if (range <= kSameAngleTolerance) return 0;
  const double steps = range / step;
  const int64_t whole = Truncate(steps);
  // With a step of 4, a range of 10 gives 2.5 and so 3 steps; a quotient of 3.0001 counts as 3.
  return steps - static_cast<double>(whole) < kNegligibleShareOfStep ? whole : whole + 1;
}

}  // namespace

std::vector<double> CoarseAngles(const ParameterBlock& settings) {
  const double start = settings.StartAngle();
  const double step = settings.StepInForce();
  const int64_t below = StepsToCover(settings.RangeBelow(), step);
  int64_t above = StepsToCover(settings.RangeAbove(), step);
  const bool endsMeet = static_cast<double>(below + above) * step + kSameAngleTolerance >= kDegreesPerTurn;
  // Ranges of 180 to either side at a step of 90 give 2 + 2 steps whose ends are one direction, so
  // the last one above is dropped.
  if (endsMeet) --above;

  std::vector<double> angles = {start};
  for (int64_t count = 1; count <= std::max(below, above); ++count) {
    const double distance = static_cast<double>(count) * step;
    if (count <= below) angles.push_back(start - distance);
    if (count <= above) angles.push_back(start + distance);
  }
  return angles;
}

double WrapAngle(double angle) {
  const double turns = angle * (1 / kDegreesPerTurn);
  const double withinTurn = (turns - std::trunc(turns)) * kDegreesPerTurn;
  const double positive = withinTurn < 0 ? withinTurn + kDegreesPerTurn : withinTurn;
  // A tiny negative angle plus 360 can round to 360 itself, which is outside the range.
  return positive == kDegreesPerTurn ? 0 : positive;
}

bool IsUpright(double wrappedAngle) {
  return wrappedAngle < kSameAngleTolerance || kDegreesPerTurn - wrappedAngle < kSameAngleTolerance;
}

double ProbeAngle(ProbeSide side, double angle, double step) {
  const double probed = WrapAngle(side == ProbeSide::kMinus ? angle - step : angle + step);
  // Prober::RotateAndFind compares with exactly 0 to choose its way of searching.
  return IsUpright(probed) ? 0 : probed;
}

}  // namespace kov::pat
