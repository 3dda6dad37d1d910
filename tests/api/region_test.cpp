/*
 * Limits finds to a rectangle laid on the image, or reads positions in world units, and compares
 * what comes back with the places where the scene was built. The fixture prepares one scene and
 * one preprocessed model; a test then puts a region, a calibration or both on an image, runs a
 * find and checks the positions, the error or the number left in the result. Two tests go below
 * the API and drive pat::SearchRegion itself, for its window, its work buffer and its matrices.
 */
#include <array>
#include <cmath>
#include <vector>

#include "engine/objects/search_region.h"
#include "support/api_fixture.h"

namespace kov::test {
namespace {

using Calibration = OwnedId<KovCalibrationFree>;

KovGraphic FilledRectangle(double x, double y, double width, double height, double angle = 0) {
  return {.type = K_GRAPHIC_RECTANGLE,
          .x = x,
          .y = y,
          .width = width,
          .height = height,
          .angle = angle,
          .anchor = K_ANCHOR_CENTER,
          .filled = 1,
          .units = K_UNITS_PIXEL};
}

void SetRegion(KovId image, const std::vector<KovGraphic>& graphics) {
  const GraphicList list(KovGraphicListAlloc());
  for (const KovGraphic& graphic : graphics) KovGraphicListAdd(list, &graphic);
  KovImageSetRegion(image, list);
  ASSERT_TRUE(CallSucceeded());
}

// World x = 100 + pixel x / 2, world y = -20 + pixel y / 2.
Calibration HalfScale() {
  return Calibration(KovCalibrationAlloc(std::array{0.5, 0., 100., 0., 0.5, -20., 0., 0., 1.}.data()));
}
// kLeft at (60.3, 70.6) becomes (130.15, 15.3). The angle isn't carried over, so a caller that
// needs it takes it from the pixel pose.
Pose InWorld(Pose pixel) { return {100 + pixel.x / 2, -20 + pixel.y / 2}; }

class RegionTest : public ApiTest {
 protected:
  RegionTest() {
    KpatSetNumber(model_, K_EVERY);
    KpatSetAccuracy(model_, K_ACCURACY_FINE);
    KpatPreprocModel(K_NULL, model_, K_DEFAULT);
  }

  static constexpr Workpiece kWorkpiece{41, 33};
  static constexpr Pose kLeft{60.3, 70.6};
  static constexpr Pose kRight{250.5, 60.2};
  // A find without a region doesn't report the two turned copies, as the model is searched at its
  // default angle; they turn up when the region is turned by the same 30 degrees.
  static constexpr Pose kTurned{140.4, 160.7, 30};
  static constexpr Pose kAlsoTurned{230.5, 170.5, 30};

  const Picture scene_ = SceneWith(kWorkpiece, {kLeft, kRight, kTurned, kAlsoTurned});
  const HostImage image_ = ToImage(scene_);
  const Model model_ = Teach(kWorkpiece);
  const Result result_ = NewResult();
};

TEST_F(RegionTest, UprightRegionEqualsACropPlusItsOffset) {
  // The region, 230 to 270 by 40 to 80, limits where the pattern's position may lie, not its whole
  // extent. The crop is larger so that the 41 by 33 model fits at each of those positions: 230 -
  // 20 is still right of 192, and 80 + 16 still above 112.
  Occurrence inCrop = Find(ToImage(scene_.Crop(192, 16, 112, 96)), model_).at(0);
  KovImageSetRegionRectangle(image_, 230, 40, 40, 40, 0, K_UNITS_PIXEL);
  const std::vector<Occurrence> found = Find(image_, model_);
  ASSERT_TRUE(AreAt(found, {{inCrop.x + 192, inCrop.y + 16}}, 1e-4));
  EXPECT_EQ(found[0].score, inCrop.score);

  KovImageUseRegion(image_, K_OFF);
  EXPECT_TRUE(AreAt(Find(image_, model_), {kLeft, kRight}, 0.1));
}

TEST_F(RegionTest, RegionOfAChildIsInItsAncestorsPixels) {
  SetRegion(image_, {FilledRectangle(kRight.x, kRight.y, 10, 10)});
  // The child starts at (20, 30), so it reports kRight at (230.5, 30.2), although the region was
  // given in the parent's pixels.
  EXPECT_TRUE(AreAt(Find(image_.Child({20, 30, 300, 200}), model_), {{kRight.x - 20, kRight.y - 30}}, 0.1));
}

TEST_F(RegionTest, RegionOnlyBorrowsTheSearchWindow) {
  // The model's own window, x from 50 to 70 and y from 60 down, holds kLeft and not kRight, so the
  // answers tell which window was used.
  KpatSetPosition(model_, 50, 60, 20, K_EVERY);
  SetRegion(image_, {FilledRectangle(kRight.x, kRight.y, 10, 10)});
  const Result other = NewResult();
  const KovId twice[] = {model_, model_};
  const KovId results[] = {result_, other};
  KpatFindMultipleModel(image_, twice, results, 2, K_FIND_SEPARATE);
  EXPECT_TRUE(AreAt(OccurrencesOf(other), {kRight}, 0.1));
  EXPECT_TRUE(AreAt(Find(image_, model_), {kRight}, 0.1));

  KovImageSetRegion(image_, K_NULL);
  EXPECT_TRUE(AreAt(Find(image_, model_), {kLeft}, 0.1));
  EXPECT_EQ(Ask(model_, K_INQUIRE_PREPROCESSED), 1);
}

TEST_F(RegionTest, TurnedRegionFindsTurnedPatternsInImageCoordinates) {
  const KovId models[] = {model_};
  const KovId results[] = {result_};
  SetRegion(image_, {FilledRectangle(kTurned.x, kTurned.y, 60, 20, 30)});
  EXPECT_TRUE(AreAt(Find(image_, model_), {kTurned}, 0.15));
  for (const int64_t mode : {K_FIND_SEPARATE, K_FIND_POOLED}) {
    KpatFindMultipleModel(image_, models, results, 1, mode);
    EXPECT_TRUE(AreAt(OccurrencesOf(result_), {kTurned}, 0.15)) << mode;
  }

  SetRegion(image_, {FilledRectangle(185, 165, 140, 120, 30)});
  // With one occurrence asked for, the second copy can show only as the runner-up, whose position
  // must be turned back into image coordinates too.
  KpatSetNumber(model_, 1);
  KpatSetCertainty(model_, 100);
  KpatFindMultipleModel(image_, models, results, 1, K_FIND_POOLED);
  const Occurrence runnerUp{ValuesOf(result_, K_RESULT_RUNNER_UP_X).at(0),
                            ValuesOf(result_, K_RESULT_RUNNER_UP_Y).at(0)};
  EXPECT_TRUE(AreAt({OccurrencesOf(result_).at(0), runnerUp}, {kTurned, kAlsoTurned}, 1));
}

TEST_F(RegionTest, RegionInWorldUnitsGivesWorldPositions) {
  KovImageSetCalibration(image_, HalfScale());
  for (const Pose& pose : {kRight, kTurned}) {
    KovGraphic rectangle = FilledRectangle(InWorld(pose).x, InWorld(pose).y, 15, 10, pose.angle);
    rectangle.units = K_UNITS_WORLD;
    SetRegion(image_, {rectangle});
    EXPECT_TRUE(AreAt(Find(image_, model_), {InWorld(pose)}, 0.1));
  }
}

TEST_F(RegionTest, UnusableRegionsAreRefusedAndLeaveTheResult) {
  // Gives result_ the two upright copies, so the count of 2 after each failed find shows that the
  // failure left it alone.
  KpatFindModel(image_, model_, result_);
  const Calibration fixture = HalfScale();
  const KovGraphic good = FilledRectangle(50, 50, 20, 20);
  KovGraphic hollow = good;
  hollow.filled = 0;
  KovGraphic inWorld = good;
  inWorld.units = K_UNITS_WORLD;
  // This one is also in world units on an image without a calibration, yet the message expected is
  // about the fixture, so that is judged first.
  KovGraphic withFixture = inWorld;
  withFixture.fixture = fixture;
  withFixture.fixtureModes[1] = K_USE_SOURCE_FIRST;

  const char* const onlyRectangle = "This operation requires a region that contains only a filled rectangle.";
  for (const auto& [graphics, message] : std::vector<std::pair<std::vector<KovGraphic>, const char*>>{
           {{good, good}, onlyRectangle},
           {{hollow}, onlyRectangle},
           {{inWorld}, "A region defined in K_WORLD units should be used on an image associated with a calibration."},
           {{withFixture}, "Cannot use a graphic with a fixture set to K_USE_SOURCE_FIRST."}}) {
    SetRegion(image_, graphics);
    KpatFindModel(image_, model_, result_);
    EXPECT_TRUE(CallFailedWith(K_ERROR_INVALID_REGION, message));
    EXPECT_EQ(KpatGetNumber(result_, nullptr), 2);
  }
}

TEST_F(RegionTest, ARegionThatTheCalibrationCannotConvertIsRefused) {
  KpatFindModel(image_, model_, result_);
  // Pixel = world / (1 - world x / 4): the corners at world x = 4 lie on the horizon.
  const Calibration perspective(KovCalibrationAlloc(std::array{1., 0., 0., 0., 1., 0., 0.25, 0., 1.}.data()));
  KovImageSetCalibration(image_, perspective);
  // Centred on (2, 1) and 4 wide, it spans world x from 0 to 4; at 4 the divisor 1 - 4 / 4 is 0.
  KovGraphic beyondReach = FilledRectangle(2, 1, 4, 2);
  beyondReach.units = K_UNITS_WORLD;
  SetRegion(image_, {beyondReach});
  KpatFindModel(image_, model_, result_);
  EXPECT_TRUE(CallFailedWith(K_ERROR_INVALID_REGION, "The calibration cannot convert the region to pixel units."));
  EXPECT_EQ(KpatGetNumber(result_, nullptr), 2);
}

TEST_F(RegionTest, RegionRefusesAStartAngle) {
  SetRegion(image_, {FilledRectangle(50, 50, 20, 20)});
  KpatSetAngle(model_, K_ANGLE_START, 30);
  KpatPreprocModel(K_NULL, model_, K_DEFAULT);
  KpatFindModel(image_, model_, result_);
  EXPECT_TRUE(CallFailedWith(K_ERROR_OPERATION, "the only possible search angle is K_DEFAULT."));
  KpatSetSpeed(model_, 0);
  EXPECT_EQ(Ask(model_, K_INQUIRE_PREPROCESSED), 0) << "the model is no longer in use";
}

TEST_F(RegionTest, RegionWithoutPixelsFindsNothing) {
  for (const KovGraphic& empty : {FilledRectangle(60, 70, 0, 0, 90), FilledRectangle(1e15, -1e15, 20, 20)}) {
    KovImageSetRegion(image_, K_NULL);
    // Fills the result first, so the 0 below means that the second find emptied it. A region
    // without pixels is no error: the find succeeds.
    KpatFindModel(image_, model_, result_);
    SetRegion(image_, {empty});
    KpatFindModel(image_, model_, result_);
    EXPECT_TRUE(CallSucceeded());
    EXPECT_EQ(KpatGetNumber(result_, nullptr), 0);
  }
}

TEST_F(RegionTest, WindowAndWorkBufferHaveTheSizesOfTheRectangle) {
  const HostImage image(10, 10);
  pat::SearchRegion region;
  KovImageSetRegionRectangle(image, 10.5, 20.2, 30, 40, 359.9999995, K_UNITS_PIXEL);
  ASSERT_EQ(region.Setup(image), pat::RegionSetup::kReady);
  // The corners 10.5 and 40.5 widen to 10 and 41, which is 32 positions; 20.2 and 60.2 widen to 20
  // and 61, which is 42. The window isn't cut to the 10 by 10 image.
  EXPECT_EQ(region.Window(), (PixelRect{10, 20, 32, 42}));
  EXPECT_EQ(region.ImageOutline()[2], (pat::Point2D{9, 9}));
  // The window reaches from the whole position at or before one corner to that at or after the other, so even an
  // upright rectangle without area leaves a position.
  KovImageSetRegionRectangle(image, 7, 8, 0, 0, 0, K_UNITS_PIXEL);
  ASSERT_EQ(region.Setup(image), pat::RegionSetup::kReady);
  EXPECT_EQ(region.Window(), (PixelRect{7, 8, 1, 1}));
  KovImageSetRegionRectangle(image, 7.5, 8, 0, 0, 0, K_UNITS_PIXEL);
  ASSERT_EQ(region.Setup(image), pat::RegionSetup::kReady);
  EXPECT_EQ(region.Window(), (PixelRect{7, 8, 2, 1}));
  // One that counts as upright reaches from its centre by half its sides, whichever way it is turned.
  for (const double angle : {1e-7, 359.9999995}) {
    // 40 less and plus 10 gives 30 to 50, which is 21 positions. Corners worked out with the tiny
    // tilt would land a hair beyond whole numbers, and rounding outward would add a position.
    SetRegion(image, {FilledRectangle(40, 30, 20, 10, angle)});
    ASSERT_EQ(region.Setup(image), pat::RegionSetup::kReady);
    EXPECT_EQ(region.Window(), (PixelRect{30, 25, 21, 11})) << angle;
  }

  KovImageSetRegionRectangle(image, 2, 2, 3, 3, 45, K_UNITS_PIXEL);
  ASSERT_EQ(region.Setup(image), pat::RegionSetup::kReady);
  EXPECT_EQ(ImageSize(region.WorkBuffer()), (PixelSize{15, 15}));
}

TEST_F(RegionTest, CroppedRegionHoldsOnlyTheRectangle) {
  pat::SearchRegion region;
  KovImageSetRegionRectangle(image_, 299.6, -5, 50, 14.6, 0, K_UNITS_PIXEL);
  ASSERT_TRUE(pat::SetupSearchRegionCropped(region, image_));
  // Of the rows from -5 to 9.6 those from 0 to 10 remain, 11 in all, and of the columns from 299.6
  // on the 20 that start at 300.
  EXPECT_EQ(ToPicture(region.WorkBuffer()), scene_.Crop(300, 0, 20, 11));

  pat::SearchRegion copy;
  copy.CopyFrom(region);
  std::array<float, 6> matrix = {2, 0, 1, 0, 2, 1};
  // Input and output are the same array, so composing has to work in place. The crop's column
  // offset of 300 is added to the 1 and gives 301; its row offset is 0, so the other 1 stays.
  copy.ComposeFloatMatrix(matrix, matrix);
  EXPECT_EQ(matrix, (std::array<float, 6>{2, 0, 301, 0, 2, 1}));
  copy.ComposeInverseFloatMatrix(matrix, matrix);
  EXPECT_EQ(matrix, (std::array<float, 6>{2, 0, 1, 0, 2, 1}));
  region.ResetHolder();
  EXPECT_EQ(region.WorkBuffer(), K_NULL);
  region.ComposeFloatMatrix(matrix, matrix);
  EXPECT_EQ(matrix, (std::array<float, 6>{2, 0, 301, 0, 2, 1})) << "the way back stays";

  KovImageSetRegionRectangle(image_, 100, 4, 8, 3, 90, K_UNITS_PIXEL);
  ASSERT_TRUE(pat::SetupSearchRegionCropped(region, image_));
  const Picture turned = ToPicture(region.WorkBuffer());
  // At 90 degrees a step along a buffer row goes one image row up, and a step down a buffer column
  // goes one image column right: (3, 2) is (100 + 2, 4 - 3) = (102, 1). Column 7 would be image
  // row -3, which is outside.
  EXPECT_EQ(turned.At(3, 2), scene_.At(102, 1));
  EXPECT_EQ(turned.At(7, 2), scene_.At(0, 0)) << "what lies outside takes the first pixel's value";

  KovImageSetRegionRectangle(image_, 400, 0, 5, 5, 0, K_UNITS_PIXEL);
  // Cropping refuses a rectangle that has no pixel in the image, whereas a find with such a region
  // succeeds with no occurrences.
  EXPECT_EQ(region.SetupCropped(image_), pat::RegionSetup::kRefused);
  EXPECT_FALSE(pat::SetupSearchRegionCropped(region, image_));
}

using CalibrationTest = RegionTest;

TEST_F(CalibrationTest, ResultKeepsTheCalibrationOfTheImageLastSearched) {
  {
    // The image, its child and the calibration are gone before the result is read, so the result
    // can't lean on them. The world position must also take in the child's offset of (20, 30).
    const HostImage calibrated = ToImage(scene_);
    KovImageSetCalibration(calibrated, HalfScale());
    KpatFindModel(calibrated.Child({20, 30, 100, 100}), model_, result_);
  }
  EXPECT_TRUE(AreAt(OccurrencesOf(result_), {InWorld(kLeft)}, 0.1));
  KpatFindModel(image_, model_, result_);
  EXPECT_TRUE(AreAt(OccurrencesOf(result_), {kLeft, kRight}, 0.1));
}

TEST_F(CalibrationTest, MultipleFindHandsItToEveryResult) {
  KovImageSetCalibration(image_, HalfScale());
  const Result other = NewResult();
  const KovId models[] = {model_, model_};
  const KovId results[] = {result_, other};
  KpatFindMultipleModel(image_, models, results, 2, K_FIND_POOLED);
  EXPECT_EQ(HostCalibrationLink(other, CalibrationItem::kIsCalibrated), 0);
  KpatFindMultipleModel(image_, models, results, 2, K_FIND_SEPARATE);
  EXPECT_TRUE(AreAt(OccurrencesOf(other), {InWorld(kLeft), InWorld(kRight)}, 0.1));
}

TEST_F(CalibrationTest, UnitsFollowTheRequestAndThenTheSetting) {
  // K_UNITS_AS_SET defers to the setting, K_UNITS_AUTOMATIC passes over it and goes by the
  // calibration, and a request for pixels or world units overrides it. World units without a
  // calibration are an error, and y is then still expected in pixels.
  struct Case {
    bool isCalibrated;
    int64_t setting;
    int64_t request;
    bool isInWorld;
    int64_t error;
  };
  // Leaves only kLeft in the window, so the single double y has room for all the values that are
  // written.
  KpatSetPosition(model_, 0, 0, 100, 100);
  for (const Case& c : {Case{true, K_DEFAULT, K_UNITS_AS_SET, true, 0},
                        {true, K_UNITS_PIXEL, K_UNITS_AS_SET, false, 0},
                        {true, K_UNITS_PIXEL, K_UNITS_AUTOMATIC, true, 0},
                        {true, K_UNITS_WORLD, K_UNITS_PIXEL, false, 0},
                        {false, K_UNITS_WORLD, K_UNITS_AUTOMATIC, false, 0},
                        {false, K_UNITS_WORLD, K_UNITS_AS_SET, false, K_ERROR_INVALID_OPERATION},
                        {false, K_DEFAULT, K_UNITS_WORLD, false, K_ERROR_INVALID_OPERATION}}) {
    KovImageSetCalibration(image_, c.isCalibrated ? HalfScale() : Calibration());
    KpatSetSearchParameter(result_, K_PARAM_OUTPUT_UNITS, static_cast<double>(c.setting));
    KpatFindModel(image_, model_, result_);
    double y = 0;
    KpatGetResultOutputUnits(result_, K_RESULT_Y, c.request, &y);
    EXPECT_EQ(KovErrorCode(), c.error) << c.setting << " " << c.request;
    EXPECT_NEAR(y, c.isInWorld ? InWorld(kLeft).y : kLeft.y, 0.1) << c.setting << " " << c.request;
  }
}

}  // namespace
}  // namespace kov::test
