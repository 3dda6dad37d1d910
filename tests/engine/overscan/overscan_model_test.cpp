// What no export shows of an overscan model: its angles, and the ways of making one that applications do not have.

#include "engine/overscan/overscan_model.h"

#include <cmath>

#include "engine/overscan/drift.h"
#include "engine/overscan/edge_strength.h"
#include "engine/overscan/overscan_adapter.h"
#include "support/angle_fixture.h"

namespace kov::pat {
namespace {

using namespace kov::test;

// Exercises an overscan model directly: the angle series it derives from its settings, what a
// changed setting rebuilds or hands on to its coarse and fine sub-models, and the margin it cuts
// round the pattern. The fixture cuts a fresh model for each test from a 40 x 30 area of a 320 x
// 240 picture. Its members are initialised in the order of their declaration, so the picture
// exists before the host image made from it, and both before the constructor body uses them. Tests
// that look at sub-models, drifts or the internal result call Prepare first.
class OverscanModelTest : public ApiTest {
 protected:
  OverscanModelTest() { model_.CreateFromImage(kDefaultSystem, image_, kArea); }

  static constexpr PixelRect kArea = {100, 80, 40, 30};
  const Picture picture_ = RenderBackground(320, 240);
  const HostImage image_ = ToImage(picture_);
  OverscanModel model_;
};

void ExpectSeries(const AngleSeries& series, int64_t count, double first, double step) {
  EXPECT_EQ(series.count, count);
  EXPECT_NEAR(series.first, first, 1e-12);
  EXPECT_NEAR(series.step, step, 1e-12);
}

TEST_F(OverscanModelTest, SpreadsItsAnglesOverTheRange) {
  // Bound once and read again after each setter below, so it has to refer to the model's live
  // settings, not to a copy.
  const OverscanAngleSettings& settings = model_.GetAngleSettings();
  ExpectSeries(settings.coarse, 72, 0, 5);
  // Nine angles 19/12 apart span 8 * 19/12 = 38/3 degrees, so the series runs from -19/3 to 19/3,
  // evenly about angle 0.
  ExpectSeries(settings.fine, 9, -19.0 / 3, 19.0 / 12);

  model_.SetAngleSearchRange(40, 180, 180, 7);
  // 360 / 7 is 51.4, so 52 angles are needed and the step shrinks to 360 / 52, about 6.92, to
  // close the turn evenly. The full turn starts at 0; the angle of 40 shows up only as the fine
  // centre.
  ExpectSeries(settings.coarse, 52, 0, 360.0 / 52);
  EXPECT_NEAR(settings.fineCentre, 40, 1e-12);

  model_.SetAngleSearchRange(0, -10, 30, 5);
  // The second argument counts downward from the angle, so 0, -10, 30 spans 10 to 30 degrees. Four
  // steps of 5 fill that, with each angle in the middle of its step: 12.5, 17.5, 22.5, 27.5.
  ExpectSeries(settings.coarse, 4, 12.5, 5);
  // Twelve steps of 17/9 degrees lead from 10 - 4/3 to 30 + 4/3: the fine angles cover the whole
  // narrow range and 4/3 degrees more at each end.
  ExpectSeries(settings.fine, 13, 10 - 4.0 / 3, (10 + 4.0 / 3) / 6);
  EXPECT_TRUE(settings.narrowRange);

  model_.SetAngleSearchRange(50, 1, 1, 5);
  ExpectSeries(settings.coarse, 1, 50, 5);
  model_.SetAngleParam4096(0.1);
  ExpectSeries(settings.fine, 5, 50 - 5.0 / 3, 5.0 / 6);
}

TEST_F(OverscanModelTest, RefusedAngleSettingsChangeNothing) {
  // This range would run from 1 down to -1, ending before it begins.
  EXPECT_EQ(model_.SetAngleSearchRange(0, -1, -1, 5), OverscanStatus::kValueOutOfRange);
  EXPECT_EQ(model_.SetAngleValue(NAN), OverscanStatus::kValueOutOfRange);
  EXPECT_EQ(model_.SetAngleRangeB(INFINITY), OverscanStatus::kValueOutOfRange);
  // NaN fails every ordered comparison, so a check that only refuses what is below or above a
  // limit would let it through. NAN is a float; double{NAN} gives the list a single element type.
  for (const double step : {0.0, 0.09, 181.0, double{NAN}}) {
    EXPECT_EQ(model_.SetAngleParam2048(step), OverscanStatus::kStepOutOfRange);
  }
  for (const double accuracy : {0.04, double{NAN}}) {
    EXPECT_EQ(model_.SetAngleParam4096(accuracy), OverscanStatus::kValueOutOfRange);
  }
  EXPECT_EQ(model_.GetAngleSettings().coarse.count, 72);
  EXPECT_EQ(model_.GetAngleSettings().fine.count, 9);
}

TEST_F(OverscanModelTest, RebuildsOnlyTheSubModelsThatASettingTouches) {
  ASSERT_EQ(model_.Prepare(), OverscanStatus::kOk);
  const KovId coarse = model_.CoarseModels().front().Id();
  const KovId fine = model_.FineModels().front().Id();
  const Drift drift = model_.Record().drift;
  EXPECT_EQ(HostInquire(fine, ObjectItem::kIsComponent), 1);

  model_.SetAngleParam4096(0.1);
  ASSERT_EQ(model_.Prepare(), OverscanStatus::kOk);
  EXPECT_EQ(model_.CoarseModels().front().Id(), coarse);
  EXPECT_NE(model_.FineModels().front().Id(), fine);
  // The default settings give 9 fine angles and this accuracy 13, so the list of drifts has to be
  // worked out again along with the fine sub-models.
  EXPECT_EQ(model_.FineDrifts().size(), 13);

  model_.SetAngleValue(90);
  ASSERT_EQ(model_.Prepare(), OverscanStatus::kOk);
  EXPECT_NE(model_.CoarseModels().front().Id(), coarse);
  EXPECT_EQ(model_.Record().drift.x, drift.x);

  EXPECT_EQ(model_.SetSubModelSettings({.speed = K_SPEED_CAREFUL}), OverscanStatus::kOk);
  // No Prepare follows the setter, yet the drift and the speed of the sub-models must already
  // reflect the new settings when they are read here.
  EXPECT_NE(model_.Record().drift.x, drift.x);
  EXPECT_EQ(Ask(model_.CoarseModels().back().Id(), K_INQUIRE_SPEED), K_SPEED_CAREFUL);
}

TEST_F(OverscanModelTest, ASearchParameterIsHandedAgainOnlyToTheSubModelsThatUseIt) {
  ASSERT_EQ(model_.Prepare(), OverscanStatus::kOk);
  // Every setting is handed again together, so a speed of the sub-models' own shows whether that happened.
  const auto markSubModels = [&] {
    for (const auto* models : {&model_.FineModels(), &model_.CoarseModels()}) {
      for (const PatObjectHolder& model : *models) KpatSetSpeed(model.Id(), K_SPEED_EVERY_PIXEL);
    }
  };
  const auto isHandedAgain = [](const OverscanModel::SubModels& models) {
    // The mark was set on the host objects behind the model's back, so it survives until the model
    // hands its own settings over again. The speed the model itself holds must therefore differ
    // from the mark.
    return Ask(models.back().Id(), K_INQUIRE_SPEED) != K_SPEED_EVERY_PIXEL;
  };
  struct Case {
    int64_t parameter;
    double value;
    bool fine;
    bool coarse;
  };
  // The cases run in turn on one model and their values add up. The sub-models are marked anew for
  // each, since a case that hands the settings again wipes the mark.
  for (const Case& c : {Case{K_PARAM_FIRST_LEVEL, 3, false, true},
                        {K_PARAM_LAST_LEVEL, 1, true, false},
                        {K_PARAM_NUMBER_MODE, K_EVERY, false, true},
                        {K_PARAM_LEVEL_STEP, 2, true, true},
                        {K_PARAM_BORDER_MODE, K_OFF, true, true},
                        {K_PARAM_SOURCE_X, 90, false, false},
                        {K_PARAM_SCORE_SIGN, K_ON, false, false}}) {
    SCOPED_TRACE(c.parameter);
    markSubModels();
    model_.SetSearchParameter(c.parameter, c.value);
    EXPECT_EQ(isHandedAgain(model_.FineModels()), c.fine);
    EXPECT_EQ(isHandedAgain(model_.CoarseModels()), c.coarse);
  }
  // These values come from the first two cases. Later cases handed all settings again to both
  // kinds of sub-model, so this also shows that a hand-over keeps earlier parameters.
  EXPECT_EQ(Ask(model_.CoarseModels().back().Id(), K_PARAM_FIRST_LEVEL), 3);
  EXPECT_EQ(Ask(model_.FineModels().back().Id(), K_PARAM_LAST_LEVEL), 1);
}

TEST_F(OverscanModelTest, TheDriftTurnsWithTheFineAngle) {
  ASSERT_EQ(model_.Prepare(), OverscanStatus::kOk);
  const Point2D middle = DriftAt(model_.Record().drift, 1);
  const Point2D last = DriftAt(model_.FineDrifts().back(), 1);
  // A workpiece of one pixel has its centre at 0, so this turns the middle drift about the origin
  // by 19/3 degrees, the last angle of the default fine series.
  const test::Pose expected = PoseOfPoint({1, 1}, {0, 0, 19.0 / 3}, middle.x, middle.y);
  // A drift near zero would look the same at every angle, and the comparisons below would then
  // prove nothing.
  ASSERT_GT(middle.Length(), 0.001);
  EXPECT_NEAR(last.x, expected.x, 1e-9);
  EXPECT_NEAR(last.y, expected.y, 1e-9);
}

TEST_F(OverscanModelTest, CoarseSubModelsAcceptWhatHalfAStepLeavesOfTheScore) {
  model_.SetAngleParam2048(10);
  ASSERT_EQ(model_.Prepare(), OverscanStatus::kOk);
  const auto acceptanceOf = [](const OverscanModel::SubModels& models) {
    return Ask(models.back().Id(), K_INQUIRE_ACCEPTANCE);
  };
  const double lowered = acceptanceOf(model_.CoarseModels());
  EXPECT_TRUE(lowered > 20 && lowered < 65) << lowered;
  EXPECT_EQ(acceptanceOf(model_.FineModels()), 10);

  model_.SetAcceptance(35);
  // The lowered value scales with the acceptance: 35 gives half of what the default gave.
  EXPECT_NEAR(acceptanceOf(model_.CoarseModels()), lowered / 2, 1e-4);
  // Scaling alone would give 0.3 of the value at 35, which is below 9.75 as the first value was
  // below 65. The result is 10 instead, so the lowering stops there.
  model_.SetAcceptance(10.5);
  EXPECT_EQ(acceptanceOf(model_.CoarseModels()), 10);
  model_.SetSearchParameter(K_PARAM_INTERMEDIATE_SCORE, 40);
  EXPECT_EQ(acceptanceOf(model_.CoarseModels()), 40);
  EXPECT_EQ(acceptanceOf(model_.FineModels()), 40);
}

// Whatever the model held or worked out before goes: its settings when it is cut anew, its sub-models, internal result
// and the step that it derived when it is given stored pixels.
TEST_F(OverscanModelTest, BeginsAfreshWithNewPixels) {
  model_.SetAngleSearchRange(40, 180, 180, K_STEP_FROM_PATTERN);
  ASSERT_EQ(model_.Prepare(), OverscanStatus::kOk);
  // The derived step has to differ from 5 here, or finding 5 after the rebuild would not show that
  // it was dropped.
  ASSERT_NE(model_.GetAngleStep(), 5);
  ASSERT_NE(model_.GetInternalResult(), K_NULL);
  const int64_t subModels = std::ssize(model_.CoarseModels()) + std::ssize(model_.FineModels());
  const int64_t objectsBefore = HostLiveObjectCount();
  const OverscanRecord record = model_.Record();
  const std::vector<uint8_t> pixels(record.enlargedSize.width * record.enlargedSize.height, 7);

  ASSERT_EQ(model_.RebuildBuffers(kDefaultSystem, record, pixels), OverscanStatus::kOk);
  EXPECT_FALSE(model_.IsPrepared());
  EXPECT_EQ(model_.GetInternalResult(), K_NULL);
  // The sub-models and the one internal result are gone, and nothing else may be left over or
  // missing: the buffers are replaced without a net change in the number of objects.
  EXPECT_EQ(HostLiveObjectCount(), objectsBefore - subModels - 1);
  EXPECT_EQ(model_.GetAngleStep(), 5);
  // Stored pixels keep the angle settings, whereas cutting from an image, further down, returns
  // them to their defaults.
  EXPECT_EQ(model_.GetAngleSettings().angle, 40);

  ASSERT_EQ(model_.CreateFromImage(kDefaultSystem, image_, kArea), OverscanStatus::kOk);
  EXPECT_EQ(model_.GetAngleSettings().angle, 0);
  EXPECT_EQ(model_.GetAngleSettings().coarse.count, 72);
  // The margin is 16 pixels wide and 21 high, so pixel (10, 10) of the buffer is image pixel (100
  // - 16 + 10, 80 - 21 + 10) = (94, 69).
  EXPECT_EQ(ToPicture(model_.ModelBuffer()).Crop(10, 10, 1, 1), picture_.Crop(kArea.x - 6, kArea.y - 11, 1, 1));
}

// A 40 x 30 model gets a margin of 16 and 21 pixels: 72 x 72 with it. Turning it is unlimited when the margin leaves 4
// pixels of the image before it and after it.
TEST_F(OverscanModelTest, TurnsWithoutLimitWhenTheMarginLeavesRoomOnBothSides) {
  // At (260, 185) the area ends 20 pixels before the right edge and 25 before the bottom, again 4
  // more than the margin. Each refused corner moves one axis by a single pixel from an accepted
  // one.
  const struct {
    PixelPoint corner;
    double maxRotation;
  } kCases[] = {{{20, 25}, 360}, {{19, 25}, 0}, {{20, 24}, 0}, {{260, 185}, 360}, {{261, 185}, 0}, {{260, 186}, 0}};
  for (const auto& [corner, maxRotation] : kCases) {
    OverscanModel model;
    ASSERT_EQ(model.CreateFromImage(kDefaultSystem, image_, {corner.x, corner.y, 40, 30}), OverscanStatus::kOk);
    EXPECT_EQ(model.Record().enlargedSize, (PixelSize{72, 72}));
    EXPECT_EQ(model.GetAngleSettings().maxRotation, maxRotation) << corner.x << ", " << corner.y;
  }
}

TEST_F(OverscanModelTest, CanTakeAFixedMargin) {
  // The fixed margin is 55 pixels on each side. A corner at x = 54 lacks one pixel on the left,
  // and at y = 156 the area with its margin would need 156 + 30 + 55 = 241 rows of 240.
  EXPECT_EQ(model_.PrepareFixedMarginRegion(image_, {54, 80}), OverscanStatus::kNoRoomForFixedMargin);
  EXPECT_EQ(model_.PrepareFixedMarginRegion(image_, {100, 156}), OverscanStatus::kNoRoomForFixedMargin);
  ASSERT_EQ(model_.PrepareFixedMarginRegion(image_, {55, 155}), OverscanStatus::kOk);
  EXPECT_EQ(ToPicture(model_.ModelBuffer()), picture_.Crop(0, 100, 150, 140));
  EXPECT_EQ(ImageSize(model_.RotationBuffer()), (PixelSize{156, 146}));
}

// Its turned copies have don't-care corners, so what lies round the workpiece does not matter.
TEST_F(OverscanModelTest, AModelWithoutAMarginIsFoundToo) {
  constexpr Workpiece kWorkpiece{73, 57};
  const HostImage pattern = ToImage(Render(kWorkpiece));
  const PixelRect whole = {0, 0, kWorkpiece.width, kWorkpiece.height};
  const Model model = Teach(pattern, whole);
  ASSERT_EQ(CreateOverscanModelFromBuffer(PatObjectOf(model), pattern, whole), Status::kOk);
  EXPECT_EQ(Ask(model, K_INQUIRE_MODEL_TYPE), K_MODEL_CLASSIC);
  EXPECT_EQ(OverscanInquireValue(PatObjectOf(model), BufItem::kWidth), 73);

  SetAngleRange(model, {0, 60, 60});
  // Comes after the range is set, so that the turned copies are made for it; 43.7 degrees lies
  // within the 60 either way.
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  ASSERT_TRUE(CallSucceeded());
  const test::Pose pose{160.3, 120.6, 43.7};
  EXPECT_TRUE(AreAtPoses(Find(ToImage(SceneWith(kWorkpiece, {pose})), model), {pose}, {.degrees = 0.2}));
}

// Sharpening turns a step from 100 to 110 into 100, 70, 140, 110, whose slopes are 90, 120, 120, 90.
TEST_F(OverscanModelTest, EdgeStrengthIsTheMeanSlopeOfTheSharpenedImage) {
  Picture step(20, 12, 100);
  for (int64_t y = 0; y < step.height; ++y) std::fill_n(&step.At(10, y), 10, 110);
  const HostImage strength(20, 12);
  ASSERT_TRUE(BuildEdgeStrengthImage(ToImage(step), strength, Outside::kZero));
  // Each value is the mean over five columns. The slopes lie in columns 8 to 11, so column 6 gets
  // 90 / 5 = 18, column 7 gets 210 / 5 = 42, column 8 gets 330 / 5 = 66, and columns 9 and 10 get
  // all four, 420 / 5 = 84.
  EXPECT_EQ(ToPicture(strength).Crop(5, 0, 10, 1).pixels, (std::vector<uint8_t>{0, 18, 42, 66, 84, 84, 66, 42, 18, 0}));
}

}  // namespace
}  // namespace kov::pat
