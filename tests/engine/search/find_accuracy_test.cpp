// How exactly a find locates and scores a pattern.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/engine_fixture.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace pat;

// Places rendered patterns at known poses in textured scenes, runs finds on them and compares
// position and score with what was drawn. The accuracy tests gather the worst distance and the
// mean signed error over many placements, so that a constant bias shows apart from scatter, and
// check at which pyramid level the search ended. The score tests spoil the pattern with a second
// texture and compare the reported score with one worked out from a brute-force coefficient.
// Models are changed through their settings between finds, so a value set for one find stays in
// force for the next.
struct Errors {
  double worst = 0;
  double meanX = 0;
  double meanY = 0;
};

// Over places that cover every phase of the coarse pixel grids, under changing light.
Errors MeasureErrors(const Model& model, const Workpiece& workpiece, double angle, int expectedLastLevel) {
  constexpr int kTrials = 16;
  // The texture goes on round the pattern: an edge next to it would pull the peaks of the coarse levels aside.
  const Workpiece sheet = {2 * workpiece.width, 2 * workpiece.height, workpiece.seed, workpiece.grain};
  const Picture background = RenderBackground(230, 210);
  Errors errors;
  for (int trial = 0; trial < kTrials; ++trial) {
    // A step of 1.25 is five quarter pixels, and 5 shares no factor with 16, so the 16 trials meet
    // each quarter-pixel phase of a 4-pixel grid once, 4 pixels being one pixel of level 2.
    // Multiplying by 7 modulo 16 visits the same steps in another order along y, so x and y do not
    // move together.
    const Pose pose = {100 + trial * 1.25 + 0.03, 95 + (trial * 7 % kTrials) * 1.25 + 0.11, angle};
    Picture scene = background;
    // The gain rises from 0.5 to 1.025 while the offset falls from 30 to -15.
    Place(scene, sheet, pose, {.gain = 0.5 + 0.035 * trial, .offset = 30.0 - 3 * trial});
    const Result result;
    const std::vector<Found> found = Find(ToImage(scene), model, result);
    // A missing or an extra occurrence gives an infinite error, which fails the callers' upper
    // limit on the worst distance; the means are still incomplete then.
    if (found.size() != 1) return {.worst = INFINITY};
    EXPECT_EQ(result->lastLevelUsed, expectedLastLevel);
    errors.worst = std::max(errors.worst, found[0].DistanceTo(pose));
    // Signed errors cancel when they scatter evenly, so what remains is a bias common to all the
    // places.
    errors.meanX += (found[0].x - pose.x) / kTrials;
    errors.meanY += (found[0].y - pose.y) / kTrials;
  }
  return errors;
}

void ExpectUnbiasedAtEveryLastLevel(const Model& model, const Workpiece& workpiece, double angle) {
  // Fine accuracy keeps the search from ending early, so lastLevel alone decides where it stops.
  // Both settings remain on the caller's model afterwards.
  model->settings.accuracy = K_ACCURACY_FINE;
  for (const int last : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << workpiece.width << " x " << workpiece.height << " at " << angle
                                    << " degrees, last level " << last);
    model->settings.lastLevel = static_cast<int16_t>(last);
    const Errors errors = MeasureErrors(model, workpiece, angle, last);
    const double levelPixel = 1 << last;
    // The limit is 0.1 pixel at full size and grows with the pixel of the level: 0.4 at level 1
    // and 0.8 at level 2.
    EXPECT_LE(errors.worst, last == 0 ? 0.1 : 0.2 * levelPixel);
    // A wrong entry of the parity table, or a missing half pixel, would show as 0.5 or more.
    EXPECT_LE(std::hypot(errors.meanX, errors.meanY), 0.05 * levelPixel);
  }
}

TEST(FindAccuracy, IsWithinATenthOfAPixelAndUnbiasedForEveryResidueOfTheSize) {
  for (int64_t extra = 0; extra < 8; ++extra) {
    // Widths run from 64 to 71 and heights take 71, 68, 65, 70, 67, 64, 69, 66, so each axis meets
    // every remainder modulo 8, in different pairings.
    const Workpiece workpiece = {.width = 64 + extra, .height = 71 - (extra * 3) % 8, .grain = 8};
    ExpectUnbiasedAtEveryLastLevel(Model(workpiece), workpiece, 0);
  }
}

TEST(FindAccuracy, HoldsForRotatedModels) {
  const Workpiece workpiece = {.width = 86, .height = 71, .grain = 8};
  for (const double angle : {30.0, 90.0, 137.0, 250.0}) {
    // The model is taught from the upright picture and given the angle, while the scenes show the
    // workpiece turned by the same angle.
    ExpectUnbiasedAtEveryLastLevel(Model(Render(workpiece), angle), workpiece, angle);
  }
}

TEST(FindAccuracy, AccuracySettingEndsTheSearchEarlyOnlyForSmoothPreprocessedPatterns) {
  struct Case {
    double grain;
    int16_t accuracy;
    bool preprocessed;
    int lastLevel;
  };
  // With grain 16 the last level follows the accuracy: 0, 1, 2. The same coarse setting goes down
  // to level 0 when the model is not preprocessed or the grain is only 2.
  for (const Case& c :
       {Case{16, K_ACCURACY_FINE, true, 0}, Case{16, K_ACCURACY_NORMAL, true, 1}, Case{16, K_ACCURACY_COARSE, true, 2},
        Case{16, K_ACCURACY_COARSE, false, 0}, Case{2, K_ACCURACY_COARSE, true, 0}}) {
    const Workpiece workpiece = {.width = 96, .height = 96, .grain = c.grain};
    const Model model(workpiece);
    model->settings.accuracy = c.accuracy;
    if (c.preprocessed) model.Preprocess();
    EXPECT_LT(MeasureErrors(model, workpiece, 0, c.lastLevel).worst, 1) << c.grain << ", " << c.accuracy;
  }
}

TEST(FindAccuracy, ReportsTheReferencePoint) {
  const Workpiece workpiece = {.width = 50, .height = 41};
  const Pose pose = {90.3, 70.6};
  Picture scene = RenderBackground(180, 160);
  Place(scene, workpiece, pose);
  const Model model(workpiece);
  model->settings.accuracy = K_ACCURACY_FINE;
  // Lies outside the pattern, to its left. It is more than 30 pixels from the centre, so a find
  // that took the small window below for positions of the centre would miss the pattern.
  model->referenceX = -12.25F;
  model->referenceY = 38;
  const Pose expected = PoseOfPoint(workpiece, pose, -12.25, 38);
  // The window holds positions of the reference point, not of the centre.
  model.SetWindow({Truncate(expected.x) - 4, Truncate(expected.y) - 4, 9, 9});

  const std::vector<Found> found = Find(ToImage(scene), model);
  ASSERT_EQ(found.size(), 1);
  EXPECT_LT(found[0].DistanceTo(expected), 0.1);
}

// A workpiece on whole pixels, with another texture mixed in so that it scores well below 100.
Picture SpoiledScene(const Picture& pattern, PixelPoint corner, bool inverted = false) {
  Picture spoiled = RenderBackground(pattern.width, pattern.height, 7);
  for (size_t index = 0; index < spoiled.pixels.size(); ++index) {
    const int grey = inverted ? 255 - pattern.pixels[index] : pattern.pixels[index];
    // The weights add up to 10, so the result stays within 0 to 255. Grey 200 over noise 100 gives
    // (1400 + 300) / 10 = 170, and inverted, as 55, it gives 68. The noise is read from the same
    // pixel before it is overwritten.
    spoiled.pixels[index] = static_cast<uint8_t>((7 * grey + 3 * spoiled.pixels[index]) / 10);
  }
  Picture scene = RenderBackground(pattern.width + 90, pattern.height + 80);
  Paste(scene, spoiled, corner.x, corner.y);
  return scene;
}

double CoefficientOfKeptSums(const ResultRecord& result) {
  const OccurrenceRecord& sums = result.occurrences[0];
  const double count = result.occurrenceModelCounts[0];
  const double modelSum = result.occurrenceModelSums[0];
  // The correlation coefficient with numerator and denominator both multiplied by the count, which
  // avoids working out means. A flat pattern or target would make the denominator zero.
  return (count * sums.targetCrossSum - sums.targetSum * modelSum) /
         std::sqrt((count * sums.targetSumSq - sums.targetSum * sums.targetSum) *
                   (count * result.occurrenceModelSumSqs[0] - modelSum * modelSum));
}

// What a find reports: the mean of the tops of the parabolas through the neighbouring scores along x and along y.
double RefinedScore(const std::function<double(int64_t, int64_t)>& coefficientAt) {
  // Squaring drops the sign: coefficients of 0.7 and -0.7 both give 49.
  const auto score = [&](int64_t dx, int64_t dy) { return 100 * std::pow(coefficientAt(dx, dy), 2); };
  const auto top = [middle = score(0, 0)](double before, double after) {
    // The top of the parabola through three equally spaced scores. For 80, 90, 86 it is 90 + 6 * 6
    // / (8 * 14), about 90.32. The middle must exceed the mean of its neighbours, or the divisor
    // is zero or negative.
    return middle + (after - before) * (after - before) / (8 * (2 * middle - before - after));
  };
  return (top(score(-1, 0), score(1, 0)) + top(score(0, -1), score(0, 1))) / 2;
}

TEST(FindScore, AgreesWithBruteForceOnEveryProcessorPath) {
  struct Case {
    const char* name;
    PixelSize size;
    int64_t step = 1;
    PixelRect dontCare;
    int16_t firstLevel = kNotSet;
  };
  // The last case has 280 * 250 = 70,000 pixels; at up to 255 * 255 each, their squares can add up
  // to 4,551,750,000, more than 32 bits hold. The cases with first level 0 start the search at
  // full size.
  const Case cases[] = {{"plain", {45, 38}},
                        {"every second pixel", {45, 38}, 2},
                        {"masked", {45, 38}, 1, {3, 5, 20, 11}},
                        {"masked, every second pixel", {45, 38}, 2, {3, 5, 20, 11}},
                        {"whole map", {45, 38}, 1, {}, 0},
                        {"masked whole map", {45, 38}, 1, {3, 5, 20, 11}, 0},
                        {"64-bit sums", {280, 250}}};
  const PixelPoint corner = {41, 30};
  for (const Case& c : cases) {
    const Picture pattern = Render({.width = c.size.width, .height = c.size.height, .grain = 4});
    const Picture scene = SpoiledScene(pattern, corner);
    const auto coefficientAt = [&](int64_t dx, int64_t dy) {
      return BruteForceCoefficient(scene, pattern, corner.x + dx, corner.y + dy, c.step, c.dontCare);
    };
    // Worked out once per case, so that every instruction set is held to the same value and not
    // just to the others.
    const double expectedScore = RefinedScore(coefficientAt);
    const Model model(pattern);
    model.SetDontCare(c.dontCare);
    model->settings.levelStep = static_cast<int16_t>(c.step);
    model->settings.firstLevel = c.firstLevel;
    for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
      SCOPED_TRACE(testing::Message() << c.name << ", features " << features);
      const FeatureMaskScope mask(features);
      const Result result;
      // Has to be set before the find, which otherwise need not keep the sums that
      // CoefficientOfKeptSums reads.
      result->keepSums = true;
      const std::vector<Found> found = Find(ToImage(scene), model, result);
      ASSERT_EQ(found.size(), 1);
      EXPECT_NEAR(found[0].score, expectedScore, 0.01);  // three units of a raw score
      // Makes sure that the scene really was spoiled: near 100 a wrong formula could go unnoticed.
      EXPECT_LT(found[0].score, 97);
      // The kept sums belong to the whole-pixel position, so they are compared with the
      // coefficient there and not with the refined score.
      EXPECT_NEAR(CoefficientOfKeptSums(*result), coefficientAt(0, 0), 1e-9);
    }
  }
}

TEST(FindScore, SignModeDecidesWhatAnInvertedPatternScores) {
  const Picture pattern = Render({.width = 41, .height = 41, .grain = 4});
  const PixelPoint corner = {41, 30};
  const Model model(pattern);
  model->settings.accuracy = K_ACCURACY_FINE;
  // The score at the pattern's own place, or 0.
  const auto score = [&](int16_t mode, const Picture& scene) {
    model->settings.scoreSignMode = mode;
    const std::vector<Found> found = Find(ToImage(scene), model);
    // A 41 x 41 pattern with its corner at (41, 30) has its centre at (61, 50). An occurrence
    // elsewhere counts as none.
    return found.empty() || found[0].DistanceTo({61, 50}) > 0.5 ? 0 : found[0].score;
  };
  const Picture upright = SpoiledScene(pattern, corner);
  const Picture inverted = SpoiledScene(pattern, corner, true);
  const double uprightSquare = 100 * std::pow(BruteForceCoefficient(upright, pattern, corner.x, corner.y), 2);
  const double invertedSquare = 100 * std::pow(BruteForceCoefficient(inverted, pattern, corner.x, corner.y), 2);

  EXPECT_EQ(score(kNotSet, inverted), 0);
  EXPECT_NEAR(score(K_SIGN_IGNORED, inverted), invertedSquare, 0.1);
  // This mode maps coefficients from -1 to 1 onto 0 to 100 with 50 for no correlation: a square of
  // 80 becomes 90 for an upright pattern and 10 for an inverted one.
  EXPECT_NEAR(score(K_SIGN_GRADED, upright), 50 + uprightSquare / 2, 0.1);
  EXPECT_EQ(score(K_SIGN_GRADED, inverted), 0);

  // An inverted pattern scores below 50 here, less than unrelated texture does. So the acceptance
  // must let it through and the window must leave its own place as the only candidate.
  model->settings.acceptance = 0;
  model.SetWindow({61, 50, 1, 1});
  EXPECT_NEAR(score(K_SIGN_GRADED, inverted), 50 - invertedSquare / 2, 0.1);
}

TEST(FindScore, IgnoresWhatLiesUnderDontCarePixels) {
  const PixelRect dontCare = {10, 6, 30, 25};
  const PixelPoint corner = {53, 38};
  const Picture pattern = Render({});
  const auto scrambled = [&](uint32_t seed, int64_t inset) {
    Picture picture = pattern;
    // An inset of 1 leaves the outermost ring of the rectangle as it was: 28 x 23 pixels of noise
    // in the 30 x 25 rectangle.
    const Picture noise = Render({dontCare.width - 2 * inset, dontCare.height - 2 * inset, seed, 1});
    Paste(picture, noise, dontCare.x + inset, dontCare.y + inset);
    return picture;
  };
  const auto find = [&](const Picture& taught, const Picture& present) {
    const Model model(taught);
    model.SetDontCare(dontCare);
    Picture scene = RenderBackground(170, 150);
    Paste(scene, present, corner.x, corner.y);
    return Find(ToImage(scene), model);
  };

  const std::vector<Found> clean = find(pattern, pattern);
  ASSERT_EQ(clean.size(), 1);
  // The fraction of a pixel comes from the neighbouring positions, so in the target the outermost pixels do count.
  EXPECT_EQ(find(scrambled(2, 0), scrambled(3, 1)), clean);
  // The noise now reaches the rim of the rectangle, which may shift the fraction of a pixel, so
  // only the score is compared. at(0) throws if nothing was found, where an index would be
  // undefined.
  EXPECT_EQ(find(pattern, scrambled(3, 0)).at(0).score, clean[0].score);
}

}  // namespace
}  // namespace kov::test
