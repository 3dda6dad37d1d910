/*
 * Checks the scores that tell how fast a pattern stops resembling itself when shifted or turned,
 * and the settings derived from them. The scores are compared with BruteForceCoefficient, squared
 * and scaled to 100. On top of these, the tests check the pruning flags of levels, the angle step
 * and accuracy, and the default first and last levels.
 */
#include "engine/model/self_correlation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine_fixture.h"
#include "engine/model/level_analysis.h"

namespace kov::test {
namespace {

using namespace pat;

TEST(CorrelateImages, IsTheSquaredPositiveCoefficientOverThePixelsThatTheMaskMarks) {
  const Picture sheet = Render({.width = 72000, .height = 3});  // rows too long for 32-bit sums
  const Picture a = sheet.Crop(0, 0, 71999, 2);
  const Picture b = sheet.Crop(1, 1, 71999, 2);
  EXPECT_NEAR(CorrelateImages(ToImage(a), ToImage(b)), 100 * std::pow(BruteForceCoefficient(b, a, 0, 0), 2), 1e-6);

  Picture mask(a.width, 2, kCare);
  // A mask value of 254 must not count as care, which leaves the last 11999 columns.
  Paste(mask, Picture(60000, 2, 254), 0, 0);
  EXPECT_NEAR(CorrelateImages(ViewOf(a), ViewOf(b), ViewOf(mask)),
              100 * std::pow(BruteForceCoefficient(b, a, 0, 0, 1, {0, 0, 60000, 2}), 2), 1e-6);

  Picture inverted = a;
  for (uint8_t& pixel : inverted.pixels) pixel = 255 - pixel;
  const Picture black(a.width, 2);
  // The coefficient is -1 here, and squaring it alone would give 100. The next two cases have no
  // contrast and no pixels at all, and must give 0 as well.
  EXPECT_EQ(CorrelateImages(ViewOf(a), ViewOf(inverted)), 0);
  EXPECT_EQ(CorrelateImages(ViewOf(a), ViewOf(black)), 0);
  EXPECT_EQ(CorrelateImages(ViewOf(a), ViewOf(a), ViewOf(black)), 0);
}

TEST(EvaluateLevelShifts, ScoresTheOverlapOfEachShift) {
  const Picture pattern = Render({.width = 30, .height = 20, .grain = 3});
  // The nine shifts form a 3 by 3 grid, row by row: 4 is no shift, 5 is one pixel to the right, 2
  // is right and up.
  const std::array<float, 9> scores = EvaluateLevelShifts(Model(pattern).Level(0));
  EXPECT_FLOAT_EQ(scores[4], 100);
  EXPECT_NEAR(scores[5], 100 * std::pow(BruteForceCoefficient(pattern, pattern.Crop(1, 0, 29, 20), 0, 0), 2), 1e-3);
  EXPECT_NEAR(scores[2], 100 * std::pow(BruteForceCoefficient(pattern, pattern.Crop(1, 0, 29, 19), 0, 1), 2), 1e-3);
  // A pattern one pixel wide has no overlap after a sideways shift.
  EXPECT_EQ(EvaluateLevelShifts(Model(pattern.Crop(0, 0, 1, 20)).Level(0))[3], 0);

  const Model masked(pattern);
  masked.SetDontCare({5, 2, 12, 9});
  // The crop starts at column 1, so the masked rectangle moves from 5 to 4. It is left out of one
  // of the two copies only.
  const double coefficient = BruteForceCoefficient(pattern, pattern.Crop(1, 0, 29, 20), 0, 0, 1, {4, 2, 12, 9});
  EXPECT_NEAR(EvaluateLevelShifts(masked.Level(0))[5], 100 * coefficient * coefficient, 1e-3);
}

TEST(EvaluateModelShifts, LetsALevelBePrunedOrLastAsFarAsItsLowestScoreAllows) {
  for (const double grain : {1, 2, 4, 6, 8, 16}) {
    const Model model(Workpiece{.grain = grain});
    EvaluateModelShifts(*model, 1);
    for (int level = 1; level < model->pyramid->levelCount; ++level) {
      const float lowest = std::ranges::min(EvaluateLevelShifts(model.Level(level)));
      const LevelParams& params = model->pyramid->levelParams[level];
      EXPECT_EQ(params.pruned, lowest > 6) << lowest;
      // Level 1 has the stricter bound: a lowest score of 70 allows it from level 2 upwards but
      // not at level 1.
      EXPECT_EQ(params.finerLastLevel, lowest > (level == 1 ? 80 : 60)) << lowest << " at level " << level;
    }
  }
}

// A sheet whose middle part is the reference.
class Rotations : public testing::Test {
 protected:
  double ScoreAt(double angle) const {
    return CorrelateRotatedSimple(source_, reference_, work_, angle, Interpolation::kBilinear);
  }
  RotationSteps Evaluate(const RotationProbe& probe) const {
    return EvaluateModelRotationsAuto(source_, reference_, work_, probe);
  }

  // The margin of 16 pixels on each side is enough for any angle: the corners of the reference lie
  // about 45 pixels from the centre, the edges of the sheet 48.
  const HostImage source_ = ToImage(Render({96, 96}));
  const HostImage reference_ = ToImage(Render({64, 64}));
  const HostImage work_{64, 64};
};

TEST_F(Rotations, ScoreIsThatOfThePatternRenderedAtTheAngle) {
  Picture turned(64, 64);
  Place(turned, {96, 96}, {31.5, 31.5, 6});
  const double expected = 100 * std::pow(BruteForceCoefficient(turned, Render({64, 64}), 0, 0), 2);
  EXPECT_NEAR(ScoreAt(6), expected, 1);
  // Without a margin the corners are left out, and they are what moves most.
  const double withoutMargin = CorrelateRotated(reference_, work_, HostImage(64, 64), 6, Interpolation::kBilinear);
  EXPECT_GT(withoutMargin, expected);
  EXPECT_LT(withoutMargin, expected + 5);
}

TEST_F(Rotations, StepAndAccuracyAreTheFirstAnglesAtWhichTheScoreHasFallenEnough) {
  for (const double side : {1.0, -1.0}) {
    // The fraction is measured between the score at the end of the range and 100, so this one puts
    // the threshold midway between the scores at 3 and 4 degrees, and 4 is the first angle below
    // it. The limit for the accuracy is the score at 2.25 degrees, first passed at 2.3 in tenths.
    const double lowest = ScoreAt(12 * side);
    const double between3And4 = (ScoreAt(3 * side) + ScoreAt(4 * side)) / 2;
    RotationProbe probe = {.deltaNegative = side < 0 ? 12.0 : 0,
                           .deltaPositive = side > 0 ? 12.0 : 0,
                           .fraction = (between3And4 - lowest) / (100 - lowest),
                           .scoreLimit = ScoreAt(2.25 * side)};
    EXPECT_EQ(Evaluate(probe).step, 4);
    EXPECT_NEAR(Evaluate(probe).accuracy.value_or(0), 2.3, 1e-9);
    // The accuracy is cut to its limit. With a score limit of 0, which the score does not fall
    // below, it becomes the step.
    probe.accuracyLimit = 0.5;
    EXPECT_EQ(Evaluate(probe).accuracy, 0.5);
    probe.accuracyLimit = 90;
    probe.scoreLimit = 0;
    EXPECT_EQ(Evaluate(probe).accuracy, 4);
  }
}

TEST_F(Rotations, StepStaysWithinHalfTheRangeAndAboveATenth) {
  // Half the range is (1 + 6) / 2. A range that is NaN or negative counts as empty, leaving the
  // minimum of 0.1.
  EXPECT_EQ(Evaluate({.deltaNegative = 1, .deltaPositive = 6}).step, 3.5);
  EXPECT_EQ(Evaluate({.deltaNegative = NAN, .deltaPositive = -3}).step, 0.1);
  // With a fraction of 1 any loss is enough, so the first angle tried is taken. No limit for the
  // accuracy is given, and so none is reported.
  const RotationSteps steps = EvaluateModelRotations(reference_, work_, HostImage(64, 64),
                                                     {.deltaNegative = 5, .deltaPositive = 5, .fraction = 1});
  EXPECT_EQ(steps.step, 1);
  EXPECT_FALSE(steps.accuracy);
}

TEST(LevelAnalysis, RecommendsFinerLevelsForFinerPatterns) {
  const auto recommended = [](const Picture& pattern, int16_t threshold = kNotSet) {
    const Model model(pattern);
    model->settings.analysisThreshold = threshold;
    model->settings.firstLevel = K_LEVEL_FROM_ANALYSIS;
    ComputeDefaultLevels(*model);
    return model->settings.computedFirstLevel;
  };
  Picture checkers(128, 128);
  // Squares of 2 by 2 pixels: index / 2 changes every two columns, and index / 256 every two rows
  // of 128.
  for (int64_t index = 0; index < 128 * 128; ++index) checkers.pixels[index] = (index / 2 + index / 256) % 2 * 200;
  const Picture coarse = Render({.width = 128, .height = 128, .grain = 16});
  EXPECT_EQ(recommended(checkers), 0);
  EXPECT_GE(recommended(coarse), 3);
  EXPECT_LT(recommended(Render({.width = 128, .height = 128, .grain = 2})), recommended(coarse));
  EXPECT_LT(recommended(coarse, 95), recommended(coarse));
  // Without any threshold, a level must still lose its correlation under a shift about as fast as the pattern does.
  EXPECT_LT(recommended(Render({.width = 128, .height = 128, .grain = 2}), 0), 6);
  EXPECT_EQ(recommended(Picture(3, 3)), 0);
}

TEST(LevelAnalysis, DefaultLevelsFollowSizeMaskSpeedAndAccuracy) {
  const Model model(Workpiece{.width = 100, .height = 120, .grain = 24});
  // Computes the levels afresh from the current settings. The changes below add up, so the order
  // of the steps matters.
  const auto levels = [&] {
    ComputeDefaultLevels(*model);
    return std::pair<int, int>(model->settings.computedFirstLevel, model->settings.computedLastLevel);
  };
  EXPECT_EQ(levels(), std::pair(4, 0));
  model.Preprocess();
  model->settings.accuracy = K_ACCURACY_COARSE;
  EXPECT_EQ(levels(), std::pair(4, 2));
  model.SetDontCare({0, 0, 20, 20});  // leaves level 4 fewer than 64 pixels
  EXPECT_EQ(levels(), std::pair(3, 2));
  model.SetDontCare({0, 0, 100, 90});
  model->settings.speed = K_SPEED_CAREFUL;
  // Coarse accuracy is still set, but the last level comes down to 1 with the first.
  EXPECT_EQ(levels(), std::pair(1, 1));
}

}  // namespace
}  // namespace kov::test
