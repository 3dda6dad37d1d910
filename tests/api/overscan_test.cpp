// Overscan models as an application sees them.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "api/roads.h"
#include "support/angle_fixture.h"

namespace kov::test {
namespace {

constexpr char kNotPreprocessed[] = "Model is not preprocessed.";

// Looks at no error itself, as some callers expect the preprocessing to fail. They have to check
// before the next call.
void Preprocess(KovId model) { KpatPreprocModel(K_NULL, model, K_DEFAULT); }

// Keeps the answers in the order of the questions, so that two snapshots of the settings can be
// compared as a whole.
std::vector<double> AnswersOf(KovId object, const std::vector<int64_t>& questions) {
  std::vector<double> answers;
  for (const int64_t question : questions) answers.push_back(Ask(object, question));
  return answers;
}

// Each test gets a freshly taught model with the angle search set up but not yet preprocessed. A
// test that searches by angle has to call Preprocess first, and again after changing an angle
// setting.
class OverscanTest : public ApiTest {
 protected:
  OverscanTest() { SetPreciseAngleSearch(model_); }

  static HostImage Scene(const std::vector<Pose>& poses) { return ToImage(SceneWith(CarrierOf(kPattern), poses)); }

  static constexpr Workpiece kPattern{72, 56};
  static constexpr PoseTolerance kSmallModel{.degrees = 0.2};
  static constexpr Pose kPose{160.3, 120.6, 113.4};
  // The places are far enough apart for a window or a spoiled pattern to single out one of them,
  // and the three angles lie in different quarters of the circle.
  const std::vector<Pose> three_ = {{60.3, 60.6, 1.2}, {255.5, 65.2, 318.9}, {150.4, 175.7, 227.5}};
  const Model model_ = TeachOnCarrier(kPattern);
};

// ---- Teaching and copying ----

TEST_F(OverscanTest, NeedsRoomRoundItsRectangle) {
  const HostImage image = Scene({});
  EXPECT_NE(Teach(image, {4, 4, 311, 231}, K_MODEL_OVERSCAN), K_NULL);
  // In the 320 x 240 scene the accepted rectangle leaves 4 pixels at the left and top and 5 at the
  // right and bottom. Each of these four is one pixel short on a single side: a width of 312 from
  // column 4, for example, leaves 4 columns at the right.
  for (const PixelRect area : {PixelRect{3, 10, 20, 20}, {10, 3, 20, 20}, {4, 4, 312, 20}, {4, 4, 20, 232}}) {
    EXPECT_EQ(Teach(image, area, K_MODEL_OVERSCAN), K_NULL);
    EXPECT_TRUE(CallWasRefused("One parameter does not reside within the buffer's limits."));
  }
}

TEST_F(OverscanTest, KeepsAsMuchOfItsMarginAsTheImageHas) {
  const Picture source = RenderBackground(320, 240);
  // The circle round 40 x 30 pixels has a radius of 25.
  const std::pair<PixelPoint, PixelSize> cases[] = {{{100, 100}, {16, 21}}, {{6, 100}, {6, 21}}, {{100, 203}, {16, 7}}};
  // Half the rectangle is 20 x 15, so the circle reaches 5 and 10 pixels beyond it, and the full
  // margin of 16 x 21 goes 11 further on both axes. At column 6 there is room for 6 on the left,
  // and below row 203 + 30 there are 7 of the 240 rows left. The opposite side is cut to the same
  // width, which keeps the rectangle in the middle.
  for (const auto& [at, margin] : cases) {
    const Model model = Teach(ToImage(source), {at.x, at.y, 40, 30}, K_MODEL_OVERSCAN);
    const PixelSize size = {40 + 2 * margin.width, 30 + 2 * margin.height};
    EXPECT_EQ(Ask(model, K_INQUIRE_WIDTH_WITH_MARGIN), size.width);
    EXPECT_EQ(Ask(model, K_INQUIRE_HEIGHT_WITH_MARGIN), size.height);

    // Five columns wider than the model with its margin, to show that nothing is written beside
    // it, and 20 rows high, so that the copy is clipped below.
    const HostImage copy = ToImage(Picture(size.width + 5, 20, 9));
    KpatCopy(model, copy, K_COPY_WITH_MARGIN);
    EXPECT_EQ(ToPicture(copy).Crop(0, 0, size.width, 20),
              source.Crop(at.x - margin.width, at.y - margin.height, size.width, 20));
    EXPECT_EQ(ToPicture(copy).Crop(size.width, 0, 5, 20), Picture(5, 20, 9));
    KpatCopy(model, copy, K_DEFAULT);
    EXPECT_EQ(ToPicture(copy).Crop(0, 0, 40, 20), source.Crop(at.x, at.y, 40, 20));

    // The margin has no don't-care pixels to mark.
    const HostImage mask = ToImage(Picture(size.width + 5, 20, 9));
    // Nothing is marked, so without the clearing flag the picture stays as it was. With the flag
    // the margin is cleared along with the rectangle, but not the five columns beyond.
    KpatCopy(model, mask, K_COPY_WITH_MARGIN | K_COPY_MASK | 7);
    EXPECT_EQ(ToPicture(mask), Picture(size.width + 5, 20, 9));
    KpatCopy(model, mask, K_COPY_WITH_MARGIN | K_COPY_MASK | K_COPY_CLEAR_REST | 7);
    EXPECT_EQ(ToPicture(mask).Crop(0, 0, size.width, 20), Picture(size.width, 20));
    EXPECT_EQ(ToPicture(mask).Crop(size.width, 0, 5, 20), Picture(5, 20, 9));
  }
}

// ---- Settings ----

TEST_F(OverscanTest, AnswersWithItsOwnDefaultsAndWithWhatWasSet) {
  const Model model = Teach(Scene({}), {100, 80, 41, 30}, K_MODEL_OVERSCAN);
  KpatSetCenter(model, K_KEEP, 12);
  KpatSetPosition(model, 5, 6, 70, 80);
  // K_KEEP leaves a value alone, so the window ends up at (5, 9) with the width 70 from the first
  // call and no limit on its height.
  KpatSetPosition(model, K_KEEP, 9, K_KEEP, K_EVERY);
  KpatSetNumber(model, K_EVERY);
  KpatSetSpeed(model, K_SPEED_CAREFUL);
  KpatSetAcceptance(model, 61.1);
  KpatSetSearchParameter(model, K_PARAM_SOURCE_Y, 500);
  KpatSetSearchParameter(model, K_PARAM_LAST_LEVEL, 1);
  KpatSetSearchParameter(model, K_PARAM_BORDER_MODE, K_OFF);
  KpatSetSearchParameter(model, K_PARAM_NUMBER_MODE, K_EVERY);
  KpatSetAngle(model, K_ANGLE_STEP, K_STEP_FROM_PATTERN);
  KpatSetAngle(model, K_ANGLE_RANGE_ABOVE, 30);
  // The reference point of a rectangle 41 wide defaults to column 20, which is 120 in the source
  // image as the rectangle starts at 100. In y both parts were set: 500 + 12 = 512. The step in
  // use is still 5, because a step taken from the pattern needs the preprocessing, which has not
  // run.
  const std::pair<int64_t, double> answers[] = {{K_INQUIRE_MODEL_TYPE, K_MODEL_OVERSCAN},
                                                {K_INQUIRE_WIDTH, 41},
                                                {K_INQUIRE_REFERENCE_X, 20},
                                                {K_INQUIRE_SOURCE_REFERENCE_X, 120},
                                                {K_INQUIRE_SOURCE_REFERENCE_Y, 512},
                                                {K_INQUIRE_WINDOW_X, 5},
                                                {K_INQUIRE_WINDOW_Y, 9},
                                                {K_INQUIRE_WINDOW_WIDTH, 70},
                                                {K_INQUIRE_WINDOW_HEIGHT, K_EVERY},
                                                {K_INQUIRE_NUMBER, K_EVERY},
                                                {K_INQUIRE_SPEED, K_SPEED_CAREFUL},
                                                {K_INQUIRE_ACCEPTANCE, 61.1},
                                                {K_INQUIRE_CERTAINTY, 80},
                                                {K_PARAM_FIRST_LEVEL, K_DEFAULT},
                                                {K_PARAM_LAST_LEVEL, 1},
                                                {K_PARAM_PRUNING, K_DEFAULT},
                                                {K_PARAM_BORDER_MODE, K_OFF},
                                                {K_PARAM_NUMBER_MODE, K_EVERY},
                                                {K_INQUIRE_CHOSEN_FIRST_LEVEL, K_DEFAULT},
                                                {K_ANGLE_SWITCH, K_OFF},
                                                {K_ANGLE_RANGE_BELOW, 180},
                                                {K_ANGLE_RANGE_ABOVE, 30},
                                                {K_ANGLE_STEP, K_STEP_FROM_PATTERN},
                                                {K_INQUIRE_ANGLE_STEP_USED, 5},
                                                {K_ANGLE_ACCURACY, 1},
                                                {K_ANGLE_INTERPOLATION, K_INTERPOLATE_BILINEAR},
                                                {K_ANGLE_REFINE_WINDOW, 0}};
  for (const auto& [question, answer] : answers) EXPECT_EQ(Ask(model, question), answer) << question;
}

TEST_F(OverscanTest, OnlyAChangedAngleSettingUndoesThePreprocessing) {
  const HostImage scene = Scene({kPose});
  const Result result = NewResult();
  Preprocess(model_);
  // None of these three calls may cost the model its preprocessing.
  KpatSetAngle(model_, K_ANGLE_START, K_DEFAULT);
  KpatSetAngle(model_, K_ANGLE_RANGE_BELOW, K_DEFAULT);
  KpatSetAngle(model_, K_ANGLE_TRACE, K_ON);
  EXPECT_EQ(Ask(model_, K_INQUIRE_PREPROCESSED), 1);

  // The changes add up from round to round. After the third the range is 100 - 20 to 100 + 20,
  // which still holds the 113.4 degrees of the pose, so the pattern has to be found after each new
  // preprocessing.
  const std::pair<int64_t, double> changes[] = {
      {K_ANGLE_START, 100}, {K_ANGLE_RANGE_BELOW, 20}, {K_ANGLE_RANGE_ABOVE, 20},
      {K_ANGLE_STEP, 3},    {K_ANGLE_ACCURACY, 0.15},  {K_ANGLE_INTERPOLATION, K_INTERPOLATE_BICUBIC}};
  for (const auto& [setting, value] : changes) {
    KpatSetAngle(model_, setting, value);
    KpatFindModel(scene, model_, result);
    EXPECT_TRUE(CallFailedWith(K_ERROR_OPERATION, kNotPreprocessed)) << setting;
    Preprocess(model_);
    EXPECT_TRUE(AreAtPoses(Find(scene, model_), {kPose}, kSmallModel)) << setting;
  }
}

TEST_F(OverscanTest, OtherSettingsHoldWithoutAnotherPreprocessing) {
  Preprocess(model_);
  Picture picture = SceneWith(CarrierOf(kPattern), three_);
  Place(picture, {22, 22, 9}, three_[1]);  // spoils that one
  const HostImage scene = ToImage(picture);
  KpatSetNumber(model_, K_EVERY);
  KpatSetAcceptance(model_, 85);
  // An acceptance of 85 drops the spoiled occurrence. At 50 it comes back, with a wider tolerance
  // because the foreign patch disturbs its position and angle.
  EXPECT_TRUE(AreAtPoses(Find(scene, model_), {three_[0], three_[2]}, kSmallModel));
  KpatSetAcceptance(model_, 50);
  EXPECT_TRUE(AreAtPoses(Find(scene, model_), three_, {1, 1}));
  // Hardly a candidate in a resampled scene reaches 99.99, so a search that comes back empty shows
  // that this score is applied too.
  KpatSetSearchParameter(model_, K_PARAM_INTERMEDIATE_SCORE, 99.99);
  EXPECT_TRUE(Find(scene, model_).empty());
  KpatSetSearchParameter(model_, K_PARAM_INTERMEDIATE_SCORE, K_DEFAULT);

  // The model asks for every occurrence but the result has room for two, so the two best are kept
  // and the spoiled one is left out.
  const Result best = NewResult(2);
  KpatFindModel(scene, model_, best);
  EXPECT_TRUE(CallSucceeded());
  EXPECT_TRUE(AreAtPoses(OccurrencesOf(best), {three_[0], three_[2]}, kSmallModel));
  KpatSetNumber(model_, 1);
  EXPECT_EQ(Find(scene, model_).size(), 1);
  // With an acceptance below 0 the number set on the model is still the limit.
  KpatSetAcceptance(model_, -5);
  EXPECT_EQ(Find(scene, model_).size(), 1);
}

TEST_F(OverscanTest, StepAndAccuracyCanComeFromThePattern) {
  const auto stepFor = [](double grain) {
    const Workpiece pattern = {72, 56, 1, grain};
    const Model model = TeachOnCarrier(pattern);
    SetAngleRange(model);
    KpatSetAngle(model, K_ANGLE_STEP, K_STEP_FROM_PATTERN);
    KpatSetAngle(model, K_ANGLE_ACCURACY_SCORE, 99.5);
    Preprocess(model);
    EXPECT_LT(Ask(model, K_INQUIRE_ANGLE_ACCURACY_USED), 1);
    EXPECT_TRUE(AreAtPoses(Find(ToImage(SceneWith(CarrierOf(pattern), {kPose})), model), {kPose}, {0.25, 0.5}));
    return Ask(model, K_INQUIRE_ANGLE_STEP_USED);
  };
  // A finer grain changes faster as the pattern turns, so its angles have to lie closer together.
  EXPECT_LT(stepFor(3), stepFor(6));
}

TEST_F(OverscanTest, AbsurdSettingsAreRefusedAndExtremeOnesEnd) {
  // The refusal must be the same on each road.
  OnEveryRoad([&](Road) {
    for (const int64_t setting : {K_ANGLE_RANGE_BELOW, K_ANGLE_STEP, K_ANGLE_ACCURACY}) {
      for (const double value : {double{NAN}, double{INFINITY}, -1.0, 1e300}) {
        KpatSetAngle(model_, setting, value);
        EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER) << setting << " = " << value;
      }
    }
    // Tried apart from the loop because 0 is a valid range, which the cases below use.
    KpatSetAngle(model_, K_ANGLE_STEP, 0);
    EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER);
  });
  const HostImage scene = Scene({kPose});
  for (const auto& [step, range] : {std::pair<double, double>{180, 180}, {0.1, 0}, {0.1, 1}, {180, 0}}) {
    SetAngleRange(model_, {kPose.angle, range, range});
    KpatSetAngle(model_, K_ANGLE_STEP, step);
    Preprocess(model_);
    EXPECT_TRUE(CallSucceeded());
    // With the full range the test asks no more than that the preprocessing succeeds. The narrow
    // ranges start at the angle of the pose itself, so even a step of 180 has to find it.
    if (range < 180) {
      EXPECT_TRUE(AreAtPoses(Find(scene, model_), {kPose}, kSmallModel)) << step << ", " << range;
    }
  }
  KpatSetCenter(model_, 1e30, -1e30);
  // The window starts at column INT64_MIN and is INT64_MAX wide, so it ends left of the image, and
  // its height is negative. The search must come to an end and find nothing, without tripping over
  // such numbers.
  KpatSetPosition(model_, INT64_MIN, INT64_MAX, INT64_MAX, INT64_MIN);
  EXPECT_TRUE(Find(scene, model_).empty());
}

TEST_F(OverscanTest, AFlatModelIsReportedAndStaysUnpreprocessed) {
  const HostImage flat = ToImage(Picture(120, 120, 90));
  const Model model = Teach(flat, {40, 40, 32, 32}, K_MODEL_OVERSCAN);
  SetAngleRange(model, {0, 20, 20});
  Preprocess(model);
  // A single grey has no contrast to correlate with, so the angles cannot be prepared.
  EXPECT_TRUE(CallFailedWith(K_ERROR_OPERATION, "Low-level pattern matching error (4)"));
  EXPECT_EQ(Ask(model, K_INQUIRE_PREPROCESSED), 0);

  const Result result = NewResult();
  // The call takes one list of models and one of results. Here each list has a single entry, and
  // both lie in the same array.
  const std::array<KovId, 2> ids = {model, result};
  KpatFindMultipleModel(flat, &ids[0], &ids[1], 1, K_DEFAULT);
  EXPECT_TRUE(CallFailedWith(K_ERROR_OPERATION, kNotPreprocessed));
}

// ---- Finding ----

TEST_F(OverscanTest, WithoutItsAngleSearchIsAClassicModel) {
  KpatSetAngle(model_, K_ANGLE_SWITCH, K_DEFAULT);
  const Model classic = Teach(kPattern);
  KpatSetAccuracy(classic, K_ACCURACY_FINE);
  const HostImage scene = Scene({{160.3, 120.6, 0}});
  const std::vector<Occurrence> expected = Find(scene, classic);
  ASSERT_EQ(expected.size(), 1);
  // Equal to the last digit, as both models must go through the same search once the angle search
  // is off.
  EXPECT_EQ(Find(scene, model_), expected);
}

TEST_F(OverscanTest, DontCareLeavesTheAngleSearchOnAndIsIgnored) {
  Preprocess(model_);
  const HostImage scene = Scene({kPose});
  const std::vector<Occurrence> before = Find(scene, model_);
  // The mask is 0 throughout and the value is 0, so it would mark the whole pattern. An unchanged
  // result shows that neither the search nor the second preprocessing takes it in.
  KpatSetDontCare(model_, HostImage(kPattern.width, kPattern.height), 0, 0, 0);
  Preprocess(model_);
  EXPECT_EQ(Find(scene, model_), before);
}

TEST_F(OverscanTest, ReportsOnlyAnglesWithinItsRange) {
  for (const AngleRange range : {AngleRange{355, 8, 10}, AngleRange{10, 40, 25}}) {
    SetPreciseAngleSearch(model_, range);
    Preprocess(model_);
    // With -0.6 the pattern lies just inside the range, with 0.6 just outside. For the range from
    // 347 to 365 that gives 347.6 and 364.4, then 346.4 and 365.6. Both ranges cross 0, where the
    // reported angle has to wrap round.
    for (const double beyond : {-0.6, 0.6}) {
      for (const double angle : {range.start - range.below - beyond, range.start + range.above + beyond}) {
        const std::vector<Pose> poses = {{160.3, 120.6, angle}};
        const std::vector<Occurrence> found = Find(Scene(poses), model_);
        EXPECT_TRUE(AreAtPoses(found, beyond < 0 ? poses : std::vector<Pose>{}, kSmallModel)) << angle;
        EXPECT_TRUE(found.empty() || (found[0].angle >= 0 && found[0].angle < 360)) << angle;
      }
    }
  }
}

TEST_F(OverscanTest, ANegativeAcceptanceRejectsNothing) {
  KpatSetAcceptance(model_, -5);
  // The negative value has to be stored as it is and not raised to 0.
  ASSERT_EQ(Ask(model_, K_INQUIRE_ACCEPTANCE), -5);
  Preprocess(model_);
  EXPECT_TRUE(AreAtPoses(Find(Scene({kPose}), model_), {kPose}, kSmallModel));
}

TEST_F(OverscanTest, TheWindowHoldsTheReferencePointWhereverThatLies) {
  Preprocess(model_);
  KpatSetCenter(model_, -20, 10);
  const HostImage scene = Scene({kPose});
  const Pose reference = PoseOfPoint(kPattern, kPose, -20, 10);
  // Five pixels square, with the rounded reference point in the middle. The point lies outside the
  // pattern, so this passes only if the window is compared with the point and not with the
  // pattern.
  KpatSetPosition(model_, std::llround(reference.x) - 2, std::llround(reference.y) - 2, 5, 5);
  EXPECT_TRUE(AreAtPoses(Find(scene, model_), {reference}, kSmallModel));
  KpatSetPosition(model_, K_KEEP, K_KEEP, K_EVERY, K_EVERY);
  EXPECT_TRUE(AreAtPoses(Find(scene, model_), {reference}, kSmallModel));
  // Columns 150 to 169 and rows 110 to 129 hold the middle of the pattern, but the reference point
  // is hypot(55.5, 17.5), about 58 pixels, away from it.
  KpatSetPosition(model_, 150, 110, 20, 20);  // round the centre
  EXPECT_TRUE(Find(scene, model_).empty());
}

// The buffer into which candidates are turned has nothing to do with the region: its middle would lie off the image.
TEST_F(OverscanTest, ATurnedRegionTurnsTheRange) {
  SetPreciseAngleSearch(model_, {0, 30, 30});
  Preprocess(model_);
  const Pose pose{70.4, 170.7, 62.5};
  const HostImage scene = Scene({pose});
  // The region is turned by 40 degrees, which moves the range from -30 to 30 on to 10 to 70. The
  // pattern at 62.5 is found for that reason alone, and its pose is still given relative to the
  // image.
  KovImageSetRegionRectangle(scene, -100, 260, 260, 100, 40, K_UNITS_PIXEL);
  EXPECT_TRUE(AreAtPoses(Find(scene, model_), {pose}, kSmallModel));

  const Result result = NewResult();
  const std::array<KovId, 2> ids = {model_, result};
  KpatFindMultipleModel(scene, &ids[0], &ids[1], 1, K_DEFAULT);
  EXPECT_TRUE(AreAtPoses(OccurrencesOf(result), {pose}, kSmallModel));
}

// All its contrast lies 45 pixels from the centre, so between two fine angles it correlates best half a pixel off.
TEST_F(OverscanTest, CorrectsTheDriftOfALopsidedPattern) {
  constexpr Workpiece kWhole{128, 128};
  const auto sceneAt = [&](Pose pose) {
    Picture scene(260, 260, 128);
    // The middle of 128 pixels is 63.5, so the patch sits 36 to the right and 27 up, a distance of
    // 45. There one degree amounts to 0.79 of a pixel.
    Place(scene, {44, 44, 3, 3}, PoseOfPoint(kWhole, pose, 99.5, 36.5));
    return ToImage(scene);
  };
  // 66 + 63.5 = 129.5, so the middle of the model is the pose at which the scene was drawn.
  const Model model = Teach(sceneAt({129.5, 129.5}), {66, 66, 128, 128}, K_MODEL_OVERSCAN);
  SetAngleRange(model, {0, 10, 10});
  Preprocess(model);
  for (const double angle : {-8.8, -0.7, 4.5, 8.8}) {
    const Pose pose{130.2, 128.9, angle};
    EXPECT_TRUE(AreAtPoses(Find(sceneAt(pose), model), {pose}, {0.2, 0.2})) << angle;
  }
}

TEST_F(OverscanTest, ARoundPatternGetsAnAngleAndAScore) {
  // Rings round one point look the same at each angle. The greys run from 28 to 228 and so fit
  // into a byte.
  const auto disc = [](double centre) {
    Picture picture(121, 121);
    for (int64_t y = 0; y < picture.height; ++y) {
      for (int64_t x = 0; x < picture.width; ++x) {
        picture.At(x, y) = static_cast<uint8_t>(128 + 100 * std::cos(std::hypot(x - centre, y - centre) / 4));
      }
    }
    return ToImage(picture);
  };
  const Model model = Teach(disc(60), {40, 40, 41, 41}, K_MODEL_OVERSCAN);
  SetAngleRange(model);
  Preprocess(model);
  const std::vector<Occurrence> found = Find(disc(63), model);
  ASSERT_TRUE(AreAt(found, {{63, 63}}, 0.1));
  EXPECT_GT(found[0].score, 99);
  // No angle is better than another, so the test asks for a valid one and not for a particular
  // value.
  EXPECT_TRUE(found[0].angle >= 0 && found[0].angle <= 360);
}

TEST_F(OverscanTest, MultipleFindEqualsASingleOneWhateverTheResultHeld) {
  Preprocess(model_);
  const Model classic = Teach(kPattern);
  SetAngleRange(classic, {0, 5, 5});
  const HostImage scene = Scene(three_);
  const Result result = NewResult();
  // Fills the result with the occurrence of another model, which the next search has to replace
  // completely.
  KpatFindModel(scene, classic, result);
  ASSERT_EQ(KpatGetNumber(result, nullptr), 1);

  // The window covers columns 100 to 199 and rows 130 to 229, which holds the third pose and
  // neither of the others.
  KpatSetPosition(model_, 100, 130, 100, 100);
  const std::array<KovId, 2> ids = {model_, result};
  KpatFindMultipleModel(scene, &ids[0], &ids[1], 1, K_DEFAULT);
  EXPECT_TRUE(AreAtPoses(OccurrencesOf(result), {three_[2]}, kSmallModel));
  EXPECT_EQ(OccurrencesOf(result), Find(scene, model_));
}

TEST_F(OverscanTest, DrawsTheOutlineTurned) {
  Preprocess(model_);
  const Result result = NewResult();
  KpatFindModel(Scene({kPose}), model_, result);
  const HostImage canvas(320, 240);
  KpatDraw(K_DEFAULT, result, canvas, K_DRAW_OUTLINE, K_DEFAULT, K_DEFAULT);
  // Looks at 5 x 5 pixels, so a line may be off by up to two pixels through rounding. The canvas
  // starts out black, and any other grey there counts as drawn.
  const auto isDrawnNear = [&](Pose point) {
    const Picture near = ToPicture(canvas).Crop(std::llround(point.x) - 2, std::llround(point.y) - 2, 5, 5);
    return near != Picture(5, 5);
  };
  EXPECT_TRUE(isDrawnNear(PoseOfPoint(kPattern, kPose, 0, 0)));
  EXPECT_TRUE(isDrawnNear(PoseOfPoint(kPattern, kPose, 71, 0)));
  // The corner of an outline that was not turned must stay black, or drawing both outlines would
  // pass as well.
  EXPECT_FALSE(isDrawnNear(PoseOfPoint(kPattern, {kPose.x, kPose.y}, 0, 0)));
}

TEST_F(OverscanTest, KeptSumsGiveTheScore) {
  Preprocess(model_);
  const Result result = NewResult();
  KpatSetSearchParameter(result, K_PARAM_KEEP_SUMS, K_ON);
  for (const int64_t workers : {1, 3}) {
    const WorkerCountScope workerCount(workers);
    KpatFindModel(Scene({kPose}), model_, result);
    // All 4032 pixels of the rectangle count, although the pattern lies turned in the scene.
    EXPECT_EQ(ValuesOf(result, K_RESULT_MODEL_PIXELS).at(0), 72 * 56);
    EXPECT_NEAR(ScoreFromSums(result), ValuesOf(result, K_RESULT_SCORE).at(0), 1);
  }
}

TEST_F(OverscanTest, LeavesAllSettingsAsTheyWereAndRepeatsExactly) {
  KpatSetNumber(model_, 3);
  KpatSetPosition(model_, 4, 6, 300, 220);
  KpatSetSearchParameter(model_, K_PARAM_LAST_LEVEL, 1);
  KpatSetAcceptance(model_, 15);
  Preprocess(model_);
  const HostImage scene = Scene(three_);
  const std::vector<Occurrence> expected = Find(scene, model_);
  ASSERT_EQ(expected.size(), 3);
  Find(ToImage(SceneWith({72, 56, 5}, three_)), model_);  // weak candidates, which are tried again at full resolution

  for (const auto allocate : {KpatAllocResult, KpatAllocResultNoCaching}) {
    const Result result(allocate(K_HOST_SYSTEM, 3, nullptr));
    // Read before and after the searches, from the model and from the result, so that a value
    // changed for a search and not put back is noticed.
    const auto settings = [&] {
      return std::pair(
          AnswersOf(model_, {K_ANGLE_SWITCH, K_INQUIRE_PREPROCESSED, K_INQUIRE_NUMBER, K_INQUIRE_ACCEPTANCE,
                             K_INQUIRE_WINDOW_X, K_INQUIRE_WINDOW_HEIGHT, K_INQUIRE_CHOSEN_LAST_LEVEL}),
          AnswersOf(result, {K_INQUIRE_ENTRIES, K_PARAM_TARGET_CACHE, K_PARAM_FORGET_TARGET}));
    };
    const auto before = settings();
    OnEveryRoad([&](Road) {
      KpatFindModel(scene, model_, result);
      // The same result is used again on each road and must give the same digits, whatever the
      // last search left in it.
      EXPECT_EQ(OccurrencesOf(result), expected);
    });
    EXPECT_EQ(settings(), before);
  }
}

// The stamp of wrapped pixels does not change by itself, so a pyramid kept from the last frame would be used again.
TEST_F(OverscanTest, KeepsTheTargetOnlyIfTheResultWould) {
  Preprocess(model_);
  Picture frame(320, 240);
  const HostImage camera(KovImageWrap(frame.pixels.data(), frame.width, frame.height, frame.width));
  for (const auto allocate : {KpatAllocResult, KpatAllocResultNoCaching}) {
    const Result result(allocate(K_HOST_SYSTEM, 1, nullptr));
    // A find without candidates leaves the pyramid of the whole frame behind.
    std::ranges::fill(frame.pixels, 0);
    KpatFindModel(camera, model_, result);
    // Copies into the memory the image was wrapped round, as the image holds its address.
    // Assigning a new picture could put the pixels elsewhere.
    std::ranges::copy(SceneWith(CarrierOf(kPattern), {kPose}).pixels, frame.pixels.begin());
    KpatFindModel(camera, model_, result);
    EXPECT_TRUE(AreAtPoses(OccurrencesOf(result), {kPose}, kSmallModel));
  }
}

TEST_F(OverscanTest, EveryFailedAllocationIsReportedAndNothingLeaks) {
  // With one worker the allocations come in a fixed order, so counting n up reaches them one after
  // the other.
  const WorkerCountScope oneWorker(1);
  const Pose pose{60.3, 60.6, 9};
  const HostImage source = ToImage(SceneWith(CarrierOf({24, 24}), {{59.5, 59.5}}, {120, 120}));
  const HostImage scene = ToImage(SceneWith(CarrierOf({24, 24}), {pose}, {120, 120}));
  bool hasFailed = true;
  // Each round lets the failure come one allocation later. The loop ends with the first round that
  // gets through without a failure.
  for (int64_t n = 1; hasFailed; ++n) {
    SCOPED_TRACE(n);
    // Declared first and so destroyed last, when the result and the model of this round are gone.
    const LeakCheck leaks;
    const Result result = NewResult();
    const FailingAllocationScope failure(n);
    // Notes whether the failure has come by now and checks that an error is reported exactly then.
    // It has to follow the call directly, before another one changes the error state.
    const auto goesOn = [&] {
      hasFailed = failure.HasFailed();
      EXPECT_EQ(KovErrorCode() != K_ERROR_NONE, hasFailed);
      return !hasFailed;
    };
    const Model model = Teach(source, {48, 48, 24, 24}, K_MODEL_OVERSCAN);
    if (!goesOn()) continue;
    SetAngleRange(model, {0, 11, 11});
    Preprocess(model);
    // A model whose preprocessing failed must remain usable: the second attempt runs after the
    // failure has been spent, and the search then has to find the pattern.
    if (!goesOn()) Preprocess(model);
    KpatFindModel(scene, model, result);
    // If the failure came during the preprocessing, the search ran undisturbed and its result is
    // checked. Otherwise the search itself may have failed, and then there is nothing to compare.
    if (hasFailed || goesOn()) {
      EXPECT_TRUE(AreAtPoses(OccurrencesOf(result), {pose}, {0.25, 1}));
    }
  }
}

TEST_F(OverscanTest, TinyModelsAndTargetsAreHarmless) {
  const HostImage scene = Scene({});
  for (const PixelSize size : {PixelSize{2, 2}, PixelSize{4, 1}, PixelSize{3, 40}, PixelSize{200, 5}}) {
    const Model model = Teach(scene, {60, 100, size.width, size.height}, K_MODEL_OVERSCAN);
    SetAngleRange(model);
    KpatSetAngle(model, K_ANGLE_STEP, 45);
    Preprocess(model);
    if (KovErrorCode() == K_ERROR_OPERATION) continue;  // too little of a pattern to find itself turned
    // The part of the scene is 50 x 70, so the model 200 wide does not fit into it. None of the
    // models fits into the single pixel below.
    EXPECT_LE(Find(scene.Child({50, 80, 50, 70}), model).size(), 1);
    EXPECT_TRUE(Find(HostImage(1, 1), model).empty());
  }
}

using OverscanThreadTest = OverscanTest;

TEST_F(OverscanThreadTest, AnyNumberOfWorkersFindsWhatOneDoes) {
  KpatSetNumber(model_, 3);
  Preprocess(model_);
  const HostImage scene = Scene(three_);
  // Both scopes last until the search has returned, and end before the next count of workers is
  // set.
  const auto findWith = [&](int64_t workers) {
    const WorkerCountScope workerCount(workers);
    const SplitEverythingScope splitting;
    return Find(scene, model_);
  };
  const std::vector<Occurrence> alone = findWith(1);
  EXPECT_TRUE(AreAtPoses(alone, three_, kSmallModel));
  // Compared without a tolerance, in the same order: how the work is divided must not show in the
  // digits.
  for (const int64_t workers : {2, 3, 8}) EXPECT_EQ(findWith(workers), alone) << workers;
}

}  // namespace
}  // namespace kov::test
