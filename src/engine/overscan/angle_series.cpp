/*
 * Computes the coarse and the fine series of angles, each as a count, a first angle, a step and a
 * last angle. The coarse series must be computed first, because the fine one takes its step from
 * settings.coarse as an upper limit and, for a wide range, as its reach.
 */
#include "engine/overscan/angle_series.h"

#include <algorithm>

#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

constexpr double kWidestNarrowRange = 20.5;
constexpr double kWidestFineStep = 2;
constexpr double kFineStepPerAccuracy = 10;  // interpolation resolves a tenth of a step
constexpr double kFineOverreach = 2.0 / 3;   // in fine steps, so that a peak at the end of the range has neighbours

// How many steps of at most this size cover the span; at least 1.
int64_t StepsToCover(double span, double step) {
  constexpr double kNegligible = 1e-5;
  // A span of 10 with steps of 3 gives 3 whole steps and a rest of 1, hence 4. A rest within the
  // tolerance is taken for rounding error and adds no step.
  const int64_t whole = std::max<int64_t>(Truncate(span / step), 1);
  return span - static_cast<double>(whole) * step > kNegligible ? whole + 1 : whole;
}

AngleSeries RoundFullTurn(double step) {
  const int64_t count = StepsToCover(kDegreesPerTurn, step);
  const double evenStep = kDegreesPerTurn / static_cast<double>(count);
  // The last angle stops one step short of 360, which would repeat 0. A step of 7 gives 52 angles
  // about 6.92 apart, the last at about 353.08.
  return {count, 0, evenStep, kDegreesPerTurn - evenStep};
}

AngleSeries AcrossRange(const OverscanAngleSettings& settings, double step) {
  // The outer angles lie half a step inside the range, since each serves half a step to either
  // side. For 0 plus or minus 10 and a step of 5 they are -7.5, -2.5, 2.5 and 7.5.
  const double first = settings.angle - settings.deltaNeg + step / 2;
  const double last = settings.angle + settings.deltaPos - step / 2;
  // One angle serves a range no wider than a step.
  if (last - first <= 0) return {1, settings.angle, step, settings.angle};
  const double span = std::max(last - first, step);
  const int64_t steps = StepsToCover(span, step);
  return {steps + 1, first, span / static_cast<double>(steps), last};
}

}  // namespace

void ComputeCoarseAngleSteps(OverscanAngleSettings& settings, double step) {
  settings.fullTurn = settings.deltaNeg + settings.deltaPos >= kDegreesPerTurn;
  settings.coarse = settings.fullTurn ? RoundFullTurn(step) : AcrossRange(settings, step);
}

void ComputeFineAngleSteps(OverscanAngleSettings& settings, double accuracy) {
  const double coarseStep = settings.coarse.step;
  const double step = std::min({accuracy * kFineStepPerAccuracy, coarseStep, kWidestFineStep});
  const double overreach = step * kFineOverreach;
  settings.narrowRange = settings.deltaNeg + settings.deltaPos <= kWidestNarrowRange;
  const double first = settings.angle - ((settings.narrowRange ? settings.deltaNeg : coarseStep) + overreach);
  const double last = settings.angle + ((settings.narrowRange ? settings.deltaPos : coarseStep) + overreach);

  settings.fineCentre = (last + first) / 2;
  const double halfSpan = last - settings.fineCentre;
  // Counting per side makes the total odd, with one angle at fineCentre, and at least 3. An
  // accuracy of 0.1 and a coarse step of 5 in a wide range give a step of 1 and a half span of
  // 5.67, so 6 steps per side and 13 angles.
  const int64_t stepsPerSide = StepsToCover(halfSpan, step);
  settings.fine = {2 * stepsPerSide + 1, first, halfSpan / static_cast<double>(stepsPerSide), last};
}

}  // namespace kov::pat
