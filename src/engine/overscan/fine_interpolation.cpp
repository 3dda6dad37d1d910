/*
 * Estimates the pose between the fine angles that were searched. InterpolateFineAngle takes the
 * best sample, fits a parabola to the square roots of its score and of the scores beside it, and
 * turns the offset of the vertex, counted in steps, into an angle and a correction for drift.
 */
#include "engine/overscan/fine_interpolation.h"

#include <algorithm>
#include <cmath>

#include "engine/model/search_settings.h"
#include "engine/overscan/drift.h"

namespace kov::pat {
namespace {

constexpr double kLeastCurvature = 1e-6;
constexpr double kHalfStep = 0.5;
constexpr double kAlmostPerfectScore = 99.9;

// Of curvature * x^2 + slope * x.
double VertexOffset(double curvature, double slope, BestOfThree best) {
  const auto side = static_cast<double>(best);
  if (std::abs(curvature) < kLeastCurvature) return side;
  const double vertex = -(slope / (2 * curvature));
  if (best == BestOfThree::kMiddle) return vertex;
  // A parabola that opens upwards has a lowest point, not a peak, so the best end stays. Otherwise
  // the vertex is kept between half a step and a full step towards that end: with the last sample
  // best, 0.3 becomes 0.5 and 1.4 becomes 1.
  return curvature > 0 ? side : side * std::clamp(side * vertex, kHalfStep, 1.0);
}

// The offset counts from the best sample.
ScorePeak PeakNear(std::span<const FineSample> samples, int64_t best) {
  // At an end of the series the three samples move inwards, so at least three must exist.
  const int64_t middle = std::clamp<int64_t>(best, 1, std::ssize(samples) - 2);
  const auto isMissingNeighbour = [&](int64_t index) {
    return index >= 0 && index < std::ssize(samples) && !samples[index].IsEvaluated();
  };
  // Of two equal scores the search goes on from one only.
  if (isMissingNeighbour(best - 1) || isMissingNeighbour(best + 1)) return {0, samples[best].score};

  // Negative scores are raised to 0, since a square root follows.
  const auto score = [&](int64_t index) { return std::max(samples[index].score, 0.0); };
  const ScorePeak peak =
      ParabolaVertexOnRoots(score(middle - 1), score(middle), score(middle + 1), BestOfThree(best - middle));
  // Counts again from the best sample: with the first one best, an offset of -0.7 from the middle
  // becomes 0.3. Beyond half a step another angle would be nearer.
  return {std::clamp(peak.offset - static_cast<double>(best - middle), -kHalfStep, kHalfStep), peak.score};
}

}  // namespace

ScorePeak ParabolaVertexOnRoots(double first, double middle, double last, BestOfThree best) {
  // Scores of 64, 81 and 81 have the roots 8, 9 and 9, hence a curvature of -0.5, a slope of 0.5,
  // a vertex at 0.5 and a score of 9.125 squared, about 83.3.
  const double curvature = (std::sqrt(first) - 2 * std::sqrt(middle) + std::sqrt(last)) / 2;
  const double slope = (std::sqrt(last) - std::sqrt(first)) / 2;
  const double offset = VertexOffset(curvature, slope, best);
  const double root = (offset * curvature + slope) * offset + std::sqrt(middle);
  // The vertex can lie above the samples and pass the full score; it is then held just below it.
  return {offset, root * root >= kFullScorePercent ? kAlmostPerfectScore : root * root};
}

OverscanOccurrence InterpolateFineAngle(std::span<const FineSample> samples, const AngleSeries& angles,
                                        std::span<const Drift> drifts) {
  const int64_t best = std::ranges::max_element(samples, {}, &FineSample::score) - samples.begin();
  const ScorePeak peak = PeakNear(samples, best);
  // The cubics take degrees, so the offset in steps is multiplied by the step. Without drifts the
  // position stays that of the best sample.
  const Point2D drift = drifts.empty() ? Point2D{} : DriftAt(drifts[best], peak.offset * angles.step);
  return {{samples[best].position - drift, angles.At(static_cast<double>(best) + peak.offset)}, peak.score};
}

}  // namespace kov::pat
