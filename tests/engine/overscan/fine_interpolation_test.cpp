/*
 * Checks how scores sampled at a few angles are turned into one occurrence, with an angle between
 * the samples, a score and a position. Interpolate gives all samples the same position, so only a
 * drift can move the result.
 */
#include "engine/overscan/fine_interpolation.h"

#include <gtest/gtest.h>

#include <vector>

namespace kov::pat {
namespace {

constexpr double kNo = FineSample::kNotEvaluated;
constexpr AngleSeries kAngles = {5, -4, 2, 4};

OverscanOccurrence Interpolate(const std::vector<double>& scores, std::span<const Drift> drifts = {}) {
  std::vector<FineSample> samples;
  for (const double score : scores) samples.push_back({score, score > 0, {10, 20}});
  return InterpolateFineAngle(samples, kAngles, drifts);
}

// The scores at the five angles, where the correlation is a parabola.
std::vector<double> ScoresPeakingAt(double angle, double peakRoot = 9) {
  std::vector<double> scores;
  for (const double sampled : {-4, -2, 0, 2, 4}) {
    // The parabola is in the root of the score, so the fit has to take roots first to find the
    // peak exactly.
    const double root = peakRoot - 0.05 * (sampled - angle) * (sampled - angle);
    scores.push_back(root * root);
  }
  return scores;
}

TEST(FineInterpolation, FindsThePeakWithinTheAngles) {
  struct Case {
    const char* name;
    std::vector<double> scores;
    double angle;
    double score;
  };
  // Roots of 8, 6 and 5 curve upwards and have no peak, so the best sample stands. A missing third
  // sample counts as root 0: 8, 7, 0 peaks at -10/3 with root 25/3. An interpolated score is
  // capped at 99.9, but a sampled 100 is kept, and the first of equal samples wins.
  const Case cases[] = {
      {"between two", ScoresPeakingAt(1.3), 1.3, 81},
      {"near the first", ScoresPeakingAt(-3.4), -3.4, 81},
      {"near the last", ScoresPeakingAt(3.2), 3.2, 81},
      {"beyond the last", ScoresPeakingAt(6), 4, 8.8 * 8.8},
      {"rising ever faster", {64, 36, 25, kNo, kNo}, -4, 64},
      {"third not evaluated", {64, 49, kNo, kNo, kNo}, -10.0 / 3, 25.0 * 25 / 9},
      {"above perfect", ScoresPeakingAt(0.9, 10.02), 0.9, 99.9},
      {"tie beside a gap", {kNo, 100, 100, 100, 99}, -2, 100},
  };
  for (const Case& given : cases) {
    const OverscanOccurrence occurrence = Interpolate(given.scores);
    EXPECT_NEAR(occurrence.pose.angle, given.angle, 1e-9) << given.name;
    EXPECT_NEAR(occurrence.score, given.score, 1e-9) << given.name;
  }
}

TEST(FineInterpolation, TakesOffTheDriftOfTheBestAngle) {
  std::vector<Drift> drifts(kAngles.count);
  // The coefficients start with the cubic one and apply to the distance from the best sampled
  // angle, here 2.5 - 2: x drifts by 0.5 cubed, y by 2 * 0.5 + 3.
  drifts[3] = {.x = {1, 0, 0, 0}, .y = {0, 0, 2, 3}};
  const Point2D position = Interpolate(ScoresPeakingAt(2.5), drifts).pose.position;
  EXPECT_NEAR(position.x, 10 - 0.125, 1e-9);
  EXPECT_NEAR(position.y, 20 - 4, 1e-9);
}

}  // namespace
}  // namespace kov::pat
