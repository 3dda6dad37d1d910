// The pose between two fine angles, from the scores at the angles round it.
#pragma once

#include <span>

#include "engine/overscan/overscan_record.h"
#include "engine/overscan/overscan_results.h"

namespace kov::pat {

// What the sub-model of one fine angle found. It scores 0 if it found nothing.
struct FineSample {
  static constexpr double kNotEvaluated = -1;

  double score = kNotEvaluated;
  bool found = false;
  Point2D position;
  OccurrenceSums sums;

  bool IsEvaluated() const { return score != kNotEvaluated; }
};

// Which of three neighbouring samples is the best.
enum class BestOfThree { kFirst = -1, kMiddle = 0, kLast = 1 };

struct ScorePeak {
  double offset = 0;  // from the middle sample, in steps
  double score = 0;
};

// The peak of the parabola through the scores' square roots, which are the correlations. Where an outer sample is the
// best, the peak lies at most half a step inside it. A peak of 100 or more scores 99.9.
ScorePeak ParabolaVertexOnRoots(double first, double middle, double last, BestOfThree best);

// Takes one sample for each of the angles, at least one of them evaluated, and as many drifts or none. The occurrence
// has no sums.
OverscanOccurrence InterpolateFineAngle(std::span<const FineSample> samples, const AngleSeries& angles,
                                        std::span<const Drift> drifts);

}  // namespace kov::pat
