// The angle search of classic models, and rotated models, as an application sees them.

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api/roads.h"
#include "engine/objects/pat_object.h"
#include "support/angle_fixture.h"

namespace kov::test {
namespace {

// Holds one small workpiece, poses for it and a model that is taught but not preprocessed, so that
// a test can set its angles first. GoogleTest builds a new fixture for each test, so changed
// settings do not carry over.
class AngleSearchTest : public ApiTest {
 protected:
  void Preprocess() const { KpatPreprocModel(K_NULL, model_, K_DEFAULT); }
  static HostImage Scene(const std::vector<Pose>& poses) { return ToImage(SceneWith(kWorkpiece, poses)); }

  static constexpr Workpiece kWorkpiece{72, 56};
  static constexpr PoseTolerance kSmallModel{.degrees = 0.2};
  static constexpr Pose kPose{160.3, 120.6, 23.4};
  // The angle 318.9 is the same as -41.1, so a range of 50 degrees to either side of 0 takes in
  // all three.
  const std::vector<Pose> three_ = {{60.3, 60.6, 11.2}, {250.5, 70.2, 318.9}, {150.4, 170.7, 47.5}};
  const Model model_ = Teach(kWorkpiece);
};

TEST_F(AngleSearchTest, AccuracyDecidesHowFarTheAngleIsRefined) {
  SetPreciseAngleSearch(model_, {0, 30, 30});
  const HostImage scene = Scene({{160.3, 120.6, 22.95}});
  // Each round takes a third of the step before: 25 - 5/3 - 5/9 + 5/27.
  for (const auto& [accuracy, angle] :
       {std::pair<double, double>{K_OFF, 25}, {5, 25}, {2, 23.3333}, {1, 22.7778}, {0.5, 22.9630}}) {
    // Rounds go on until the step is no wider than the accuracy. From steps of 5, accuracy 2 takes
    // one round to 5/3 and accuracy 1 a second to 5/9; that is still above 0.5, so the last case
    // takes a third to 5/27 and ends at 22.9630, 0.013 from the true angle.
    KpatSetAngle(model_, K_ANGLE_ACCURACY, accuracy);
    Preprocess();
    EXPECT_NEAR(Find(scene, model_).at(0).angle, angle, 1e-4) << accuracy;
  }
}

TEST_F(AngleSearchTest, StepsStopOnceTheCertaintyIsReached) {
  SetAngleRange(model_, {0, 0, 30});
  KpatSetAngle(model_, K_ANGLE_TRACE, K_ON);
  // The workpiece lies at 10 degrees, but the step at 5 already scores 75 or more and ends the
  // search, so 5 is reported and is the last angle in the trace.
  KpatSetCertainty(model_, 75);
  Preprocess();
  const HostImage scene = Scene({{160, 120, 10}});
  ::testing::internal::CaptureStdout();
  const Occurrence found = Find(scene, model_).at(0);
  const std::string trace = ::testing::internal::GetCapturedStdout();

  EXPECT_NEAR(found.angle, 5, 1e-9);
  std::array<char, 100> lastLine{};
  std::snprintf(lastLine.data(), lastLine.size(),
                "\nA:    5.00 Sc: %.2f OX: ALL OY: ALL SX: ALL SY: ALL PX:  %.2f PY:  %.2f", found.score, found.x,
                found.y);
  EXPECT_TRUE(trace.ends_with(lastLine.data())) << trace;
}

// Halfway between two wide steps neither child reaches the model's own acceptance.
TEST_F(AngleSearchTest, AcceptanceAppliesToTheRefinedScore) {
  // The range 40 to 52 with a step of 12 leaves children at 40 and 52, which are 5.5 and 6.5
  // degrees away from the workpiece at 45.5.
  SetPreciseAngleSearch(model_, {40, 0, 12});
  KpatSetAngle(model_, K_ANGLE_STEP, 12);
  KpatSetAcceptance(model_, 92);
  Preprocess();
  const Pose between{160.3, 120.6, 45.5};
  EXPECT_TRUE(AreAtPoses(Find(Scene({between}), model_), {between}, kSmallModel));
  KpatSetAngle(model_, K_ANGLE_ACCURACY, K_OFF);
  Preprocess();
  EXPECT_TRUE(Find(Scene({between}), model_).empty());
}

TEST_F(AngleSearchTest, FindsWithoutChildrenAndWithStaleOnes) {
  SetPreciseAngleSearch(model_, {0, 10, 30});
  // No Preprocess has run yet, so the find has to do without prepared children.
  EXPECT_TRUE(AreAtPoses(Find(Scene({kPose}), model_), {kPose}, kSmallModel));
  Preprocess();
  // The children now on hand were made for -10 to 30 degrees. The new range is 20 to 70, and the
  // pose at 63.3 lies where none of them was prepared.
  SetAngleRange(model_, {20, 0, 50});
  KpatSetNumber(model_, 2);
  const std::vector<Pose> poses = {{70.5, 80.2, 21.7}, {230.1, 150.9, 63.3}};
  EXPECT_TRUE(AreAtPoses(Find(Scene(poses), model_), poses, kSmallModel));
}

TEST_F(AngleSearchTest, ReportsAReferencePointFarOutsideTheModel) {
  SetPreciseAngleSearch(model_, {20, 10, 10});
  KpatSetCenter(model_, 10, 70);
  Preprocess();
  // Moved after preprocessing, so the prepared children must follow the new point. K_KEEP leaves y
  // at 70, below the 56 rows of the model.
  KpatSetCenter(model_, -45, K_KEEP);
  for (const double accuracy : {double{K_OFF}, 5.0, 0.1}) {
    KpatSetAngle(model_, K_ANGLE_ACCURACY, accuracy);
    // 25 is one step of 5 above 20, so the angle is exact even without refinement. That matters
    // because the point lies about 91 pixels from the centre, where an error of 0.1 degree already
    // shifts it by 0.16 pixel.
    const Pose pose{200.3, 90.6, 25};
    EXPECT_TRUE(AreAtPoses(Find(Scene({pose}), model_), {PoseOfPoint(kWorkpiece, pose, -45, 70)})) << accuracy;
  }
}

TEST_F(AngleSearchTest, DontCareSetAfterPreprocessingHidesWhatCoversThePattern) {
  const Workpiece workpiece{140, 100};
  const Model model = Teach(workpiece);
  SetPreciseAngleSearch(model, {20, 10, 10});
  KpatSetAcceptance(model, 95);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  Picture scene = SceneWith(workpiece, {kPose});
  // The bar is 24 wide round column 16 and so covers columns 4 to 28 of the pattern, turned along
  // with it. That costs enough score to miss the acceptance of 95. The mask below takes out
  // columns 0 to 35 and with them the whole bar.
  Place(scene, {24, 90, 9}, PoseOfPoint(workpiece, kPose, 16, 49.5), {.gain = 2, .offset = -128});
  EXPECT_TRUE(Find(ToImage(scene), model).empty());

  Picture mask(workpiece.width, workpiece.height);
  for (int64_t y = 0; y < mask.height; ++y) std::fill_n(&mask.At(0, y), 36, 1);
  // The model is not preprocessed again: the find itself has to take the mask into account.
  KpatSetDontCare(model, ToImage(mask), 0, 0, 1);
  EXPECT_TRUE(AreAtPoses(Find(ToImage(scene), model), {kPose}));
}

// An odd size, a reference point off the centre and an upright start must not leave some probes between pixels.
TEST_F(AngleSearchTest, AllProbesAreScoredOnWholePixels) {
  for (const Workpiece& workpiece : {Workpiece{128, 128, 3, 3}, Workpiece{127, 127}}) {
    const Model model = Teach(workpiece);
    SetPreciseAngleSearch(model, {0, 30, 0});
    KpatSetCenter(model, 0, 0);
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    for (const Pose& pose : {Pose{160, 120, 0.02}, Pose{160.1, 119.9, 359.8}, Pose{160.3, 120.6, 336.79},
                             Pose{159.8, 120.2, 338.66}, Pose{160.5, 120.4, 351.3}}) {
      EXPECT_TRUE(AreAtPoses(Find(ToImage(SceneWith(workpiece, {pose})), model), {PoseOfPoint(workpiece, pose, 0, 0)}));
    }
  }
}

// Equal workpieces differ only by where they lie between pixels, which children and patches judge differently.
TEST_F(AngleSearchTest, OrderIsThatOfTheFinalScores) {
  SetPreciseAngleSearch(model_, {20, 10, 10});
  KpatSetAngle(model_, K_ANGLE_ACCURACY, 5);
  KpatSetNumber(model_, K_EVERY);
  Preprocess();
  std::vector<Pose> poses;
  // Three columns 105.17 apart in two rows, with y growing by 0.23 per workpiece: i = 3 lies at x
  // 55 and y 60 + 0.69 + 115 = 175.69. Thus the six fall differently between the pixels.
  for (int i = 0; i < 6; ++i) poses.push_back({55.0 + 105.17 * (i % 3), 60.0 + 0.23 * i + (i < 3 ? 0 : 115), 20});
  EXPECT_TRUE(AreAtPoses(Find(Scene(poses), model_), poses));
}

TEST_F(AngleSearchTest, ResultTakesAsManyEntriesAsTheModelWantsOccurrences) {
  SetPreciseAngleSearch(model_, {0, 50, 50});
  Preprocess();
  const HostImage scene = Scene(three_);
  // Room for one entry, although the model will ask for two: a find of one model enlarges the
  // result.
  const Result result = NewResult(1);
  KpatSetNumber(model_, 2);
  KpatFindModel(scene, model_, result);
  EXPECT_EQ(KpatGetNumber(result, nullptr), 2);
  EXPECT_EQ(Ask(result, K_INQUIRE_ENTRIES), 2);

  KpatSetNumber(model_, K_EVERY);
  const std::array<KovId, 2> ids = {model_, result};
  KpatFindMultipleModel(scene, &ids[0], &ids[1], 1, K_DEFAULT);
  EXPECT_EQ(KpatGetNumber(result, nullptr), 2) << "a multiple find does not make room for all";
  KpatFindModel(scene, model_, result);
  EXPECT_TRUE(AreAtPoses(OccurrencesOf(result), three_, kSmallModel));
  EXPECT_EQ(Ask(result, K_INQUIRE_ENTRIES), K_DEFAULT);
}

// A result that can hold any number is kept as it is, so it still knows that its last search of one model had no
// angles when a multiple find, which does not say, fills it next.
TEST_F(AngleSearchTest, ResultForAllOccurrencesIsKeptIfItHoldsAnyNumber) {
  const HostImage scene = Scene(three_);
  const Model fixed = Teach(kWorkpiece);
  const Result result = NewResult();
  KpatFindModel(scene, fixed, result);
  SetPreciseAngleSearch(model_, {0, 50, 50});
  KpatSetNumber(model_, K_EVERY);
  Preprocess();
  KpatFindModel(scene, model_, result);
  // Three occurrences at their angles show that the result did hold an angle search in between,
  // yet the refusal below goes by the search before it.
  EXPECT_TRUE(AreAtPoses(OccurrencesOf(result), three_, kSmallModel));

  const std::array<KovId, 2> ids = {fixed, result};
  KpatFindMultipleModel(scene, &ids[0], &ids[1], 1, K_FIND_SEPARATE);
  std::array<double, 4> angles{};
  KpatGetResult(result, K_RESULT_ANGLE, angles.data());
  EXPECT_TRUE(CallWasRefused("No search with angle done using this result."));
}

TEST_F(AngleSearchTest, MultipleFindEqualsSeparateFindsWhateverTheResultsHeld) {
  SetPreciseAngleSearch(model_, {0, 30, 30});
  Preprocess();
  const Model fixed = Teach(kWorkpiece);
  const HostImage scene = Scene({{70.2, 60.4, 0}, {220.6, 160.3, 340.5}});
  KpatSetNumber(model_, 2);
  const std::array<Result, 2> owned = {NewResult(), NewResult()};
  const std::array<KovId, 2> results = {owned[0], owned[1]};
  // Both orders are run into the same two results, so in the second round each result still holds
  // what the other model left there.
  for (const auto& models : {std::array<KovId, 2>{model_, fixed}, std::array<KovId, 2>{fixed, model_}}) {
    KpatFindMultipleModel(scene, models.data(), results.data(), 2, K_DEFAULT);
    ASSERT_TRUE(CallSucceeded());
    for (const size_t i : {0, 1}) {
      EXPECT_EQ(OccurrencesOf(results[i]), Find(scene, models[i]));
      // The fixed model matches just the upright workpiece; the other one is turned by 340.5, or
      // -19.5, degrees, which the angle search covers.
      EXPECT_EQ(KpatGetNumber(results[i], nullptr), models[i] == fixed ? 1 : 2);
    }
  }
}

TEST_F(AngleSearchTest, WindowsAndRegionsLimitTheSearch) {
  SetPreciseAngleSearch(model_, {0, 20, 20});
  KpatSetNumber(model_, K_EVERY);
  Preprocess();
  const HostImage scene = Scene(three_);
  KpatSetPosition(model_, 100, 0, 0, 0);
  EXPECT_TRUE(Find(scene, model_).empty());
  // This window reaches from 50 to 70 both ways, so of the three centres it holds just (60.3,
  // 60.6).
  KpatSetPosition(model_, 50, 50, 20, 20);
  EXPECT_TRUE(AreAtPoses(Find(scene, model_), {three_[0]}, kSmallModel));

  // The range lies round the angle of the region.
  KovImageSetRegionRectangle(scene, 90, 170, 80, 80, 40, K_UNITS_PIXEL);
  // With the region turned by 40 degrees, the search covers 20 to 60. Round 0 it would end at 20
  // and miss the pose at 47.5.
  EXPECT_TRUE(AreAtPoses(Find(scene, model_), {three_[2]}, kSmallModel));
}

TEST_F(AngleSearchTest, KeptSumsGiveTheScore) {
  const Result result = NewResult();
  KpatSetSearchParameter(result, K_PARAM_KEEP_SUMS, K_ON);
  SetPreciseAngleSearch(model_, {20, 10, 10});
  for (const double accuracy : {double{K_OFF}, 0.1}) {
    KpatSetAngle(model_, K_ANGLE_ACCURACY, accuracy);
    KpatFindModel(Scene({kPose}), model_, result);
    EXPECT_NEAR(ScoreFromSums(result), ValuesOf(result, K_RESULT_SCORE).at(0), accuracy == K_OFF ? 2 : 0.02);
  }
}

TEST_F(AngleSearchTest, LeavesAllSettingsAsTheyWereAndRepeatsExactly) {
  SetPreciseAngleSearch(model_, {0, 50, 50});
  KpatSetNumber(model_, 3);
  KpatSetPosition(model_, 4, 6, 300, 220);
  KpatSetSearchParameter(model_, K_PARAM_MODEL_ANGLE, 33);
  Preprocess();
  const HostImage scene = Scene(three_);
  const std::vector<Occurrence> expected = Find(scene, model_);
  ASSERT_EQ(expected.size(), 3);

  for (const auto allocate : {KpatAllocResult, KpatAllocResultNoCaching}) {
    const Result result(allocate(K_HOST_SYSTEM, 3, nullptr));
    KpatSetSearchParameter(result, K_PARAM_OUTPUT_UNITS, K_UNITS_PIXEL);
    const auto settings = [&] {
      std::vector<double> values = {static_cast<double>(pat::PatObjectOf(result).Result().targetCacheMode)};
      for (const int64_t question : {K_ANGLE_SWITCH, K_INQUIRE_PREPROCESSED, K_INQUIRE_NUMBER, K_INQUIRE_ACCEPTANCE,
                                     K_INQUIRE_WINDOW_X, K_INQUIRE_WINDOW_HEIGHT, K_PARAM_MODEL_ANGLE}) {
        values.push_back(Ask(model_, question));
      }
      for (const int64_t question : {K_PARAM_TARGET_CACHE, K_PARAM_FORGET_TARGET, K_PARAM_OUTPUT_UNITS}) {
        values.push_back(Ask(result, question));
      }
      return values;
    };
    const std::vector<double> before = settings();
    OnEveryRoad([&](Road) {
      KpatFindModel(scene, model_, result);
      EXPECT_EQ(OccurrencesOf(result), expected);
    });
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(pat::PatObjectOf(result).Result().workspace != nullptr, allocate == KpatAllocResult);
  }
}

// The stamp of wrapped pixels does not change by itself, so a pyramid kept from the last frame would be used again.
TEST_F(AngleSearchTest, DoesNotKeepTheTargetForTheNextFind) {
  SetPreciseAngleSearch(model_, {20, 10, 10});
  Picture frame(320, 240);
  // Wraps the pixels of frame instead of copying them, so frame must outlive camera and its buffer
  // must stay where it is.
  const HostImage camera(KovImageWrap(frame.pixels.data(), frame.width, frame.height, frame.width));
  const Result result = NewResult();
  for (const Pose& pose : {Pose{70.5, 60.2, 14}, Pose{240.3, 170.8, 27}}) {
    // Writes the new picture over the old one in the same buffer, so a target kept from the first
    // round would yield the first pose again. The scene must have no more pixels than frame.
    std::ranges::copy(SceneWith(kWorkpiece, {pose}).pixels, frame.pixels.begin());
    KpatFindModel(camera, model_, result);
    EXPECT_TRUE(AreAtPoses(OccurrencesOf(result), {pose}, kSmallModel));
  }
}

TEST_F(AngleSearchTest, AbsurdSettingsAreRefusedOnEveryRoad) {
  OnEveryRoad([&](Road) {
    for (const int64_t setting : {K_ANGLE_RANGE_BELOW, K_ANGLE_RANGE_ABOVE, K_ANGLE_STEP, K_ANGLE_ACCURACY,
                                  K_ANGLE_ACCURACY_SCORE, K_ANGLE_STEP_FRACTION, K_ANGLE_INTERPOLATION}) {
      // NaN compares false with every number, so asking whether a value is too small or too large
      // would let it through; the check has to ask whether it lies in the allowed range.
      for (const double value : {double{NAN}, double{INFINITY}, -1.0, 360.0, 1e300}) {
        KpatSetAngle(model_, setting, value);
        EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER) << setting << " = " << value;
      }
    }
    for (const double tooFine : {0.0, 0.05}) {
      KpatSetAngle(model_, K_ANGLE_STEP, tooFine);
      EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER) << tooFine;
      KpatSetAngle(model_, K_ANGLE_ACCURACY, tooFine);
      EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER) << tooFine;
    }
    KpatSetAngle(model_, K_ANGLE_ACCURACY_SCORE, K_OFF);
    EXPECT_TRUE(CallSucceeded());
  });
}

TEST_F(AngleSearchTest, EveryFailedAllocationIsReportedAndNothingLeaks) {
  // With one worker the allocations come in the same order in each round, so the nth is a definite
  // one.
  const WorkerCountScope oneWorker(1);
  const HostImage scene = Scene({kPose});
  const HostImage pattern = ToImage(Render(kWorkpiece));
  bool hasFailed = true;
  // Fails the first allocation, then the second and so on, until a round ends without reaching the
  // nth.
  for (int64_t n = 1; hasFailed; ++n) {
    SCOPED_TRACE(n);
    // Declared before model and result and therefore destroyed after them, when their memory has
    // been given back.
    const LeakCheck leaks;
    const Model model = Teach(pattern, {0, 0, kWorkpiece.width, kWorkpiece.height});
    const Result result = NewResult();
    SetPreciseAngleSearch(model, {25, 0, 0});

    // Starts after model and result exist, so their own allocations are not counted.
    const FailingAllocationScope failure(n);
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    // Noted before the find, because a failed preparation can be made up for: the find then has to
    // succeed without the prepared children. It reports an error when the failure hits the find
    // itself.
    const bool preparationFailed = failure.HasFailed();
    EXPECT_EQ(KovErrorCode(), preparationFailed ? K_ERROR_MEMORY : K_ERROR_NONE);
    KpatFindModel(scene, model, result);
    hasFailed = failure.HasFailed();
    if (hasFailed && !preparationFailed) {
      EXPECT_EQ(KovErrorCode(), K_ERROR_MEMORY);
    } else {
      EXPECT_TRUE(AreAtPoses(OccurrencesOf(result), {kPose}, kSmallModel));
    }
  }
}

TEST_F(AngleSearchTest, TinyModelsAndTargetsAreHarmless) {
  for (const PixelSize size : {PixelSize{2, 2}, PixelSize{4, 1}, PixelSize{3, 40}}) {
    // The models are cut from an empty scene at (100, 100). The piece searched below covers 80 to
    // 130 by 80 to 150 and so holds even the tallest, which ends at 140.
    const Model model = Teach(Scene({}), {100, 100, size.width, size.height});
    SetPreciseAngleSearch(model);
    KpatSetAngle(model, K_ANGLE_STEP, 45);
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    EXPECT_TRUE(CallSucceeded());
    EXPECT_EQ(Find(Scene({}).Child({80, 80, 50, 70}), model).size(), 1);
    EXPECT_TRUE(Find(HostImage(1, 1), model).empty());
  }
}

using AngleSearchThreadTest = AngleSearchTest;

TEST_F(AngleSearchThreadTest, EightWorkersFindWhatOneDoes) {
  SetPreciseAngleSearch(model_, {0, 50, 50});
  KpatSetNumber(model_, 3);
  KpatSetSearchParameter(model_, K_PARAM_PRUNING, K_OFF);  // pruned scores depend on how the rows are shared
  KpatSetSearchParameter(model_, K_PARAM_FIRST_LEVEL, K_LEVEL_FROM_ANALYSIS);
  const HostImage scene = Scene(three_);
  const auto findWith = [&](int64_t workers) {
    const WorkerCountScope workerCount(workers);
    const SplitEverythingScope splitting;
    return Find(scene, model_);
  };
  const std::vector<Occurrence> shared = findWith(8);
  EXPECT_TRUE(AreAtPoses(shared, three_, kSmallModel));
  // Equal without a tolerance: how the work is shared must not show in the result.
  EXPECT_EQ(shared, findWith(1));
}

using RotatedModelTest = ApiTest;

Model Rotated(KovId source, double angle) {
  return Model(KpatAllocRotatedModel(K_HOST_SYSTEM, source, angle, K_DEFAULT, K_MODEL_CLASSIC, nullptr));
}

TEST_F(RotatedModelTest, IsFoundInPlaceAtEveryLastLevelAndHoweverThin) {
  for (const Workpiece& workpiece : {Workpiece{96, 81, 1, 10}, Workpiece{200, 8}}) {
    const Pose pose{160.3, 120.6, 45};
    const HostImage scene = ToImage(SceneWith(workpiece, {pose}));
    const Model source = Teach(workpiece);
    for (const int lastLevel : {0, 1, 2}) {
      // Skips levels that leave fewer than 4 rows: a height of 8 becomes 8, 4 and 2, so the thin
      // workpiece runs at levels 0 and 1.
      if (workpiece.height >> lastLevel < 4) continue;
      KpatSetSearchParameter(source, K_PARAM_LAST_LEVEL, lastLevel);
      EXPECT_TRUE(AreAt(Find(scene, Rotated(source, pose.angle)), {pose}, 0.25))
          << workpiece.height << ", " << lastLevel;
    }
  }
}

TEST_F(RotatedModelTest, KeepsItsReferencePointWithinItsPixels) {
  const Model source = Teach(Workpiece{11, 21});
  KpatSetCenter(source, 40, 12);
  const Model copy = Rotated(source, 90);
  // A turn by 90 degrees takes (x, y) to (y, 10 - x) in a model 11 wide, so (40, 12) becomes (12,
  // -30). The row is then raised to 0, the nearest inside the copy.
  EXPECT_EQ(Ask(copy, K_INQUIRE_REFERENCE_X), 12);
  EXPECT_EQ(Ask(copy, K_INQUIRE_REFERENCE_Y), 0);
}

TEST_F(RotatedModelTest, SearchesItsSourcesRangeRoundItsOwnOrientation) {
  const Workpiece workpiece{80, 64};
  const Model source = Teach(workpiece);
  SetPreciseAngleSearch(source, {0, 20, 20});
  KpatPreprocModel(K_NULL, source, K_DEFAULT);
  const HostImage scene = ToImage(SceneWith(workpiece, {{160.3, 120.6, 132.4}}));
  // The range of 20 to either side lies round 120 and so reaches from 100 to 140. Angles are
  // reported relative to the copy: 132.4 - 120 = 12.4.
  EXPECT_TRUE(AreAtPoses(Find(scene, Rotated(source, 120)), {{160.3, 120.6, 12.4}}, {.degrees = 0.2}));
}

}  // namespace
}  // namespace kov::test
