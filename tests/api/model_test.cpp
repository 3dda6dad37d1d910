/*
 * Checks models through the public calls: they are taught from a rectangle of an image or made by
 * turning a model or image, then read back with a copy, a question or a search. Expected values
 * come from the same rendered pictures the models were taught from, so a wrong offset or a lost
 * setting shows as a difference. Many tests expect exact equality, and searches in scenes with
 * known poses get a small tolerance. The calls report failure through a global error state, which
 * has to be looked at before another call replaces it. The last tests go below the public calls,
 * to the work copies made of images.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/objects/pat_object.h"
#include "engine/objects/rotated_model.h"
#include "engine/objects/usable_image.h"
#include "support/api_fixture.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

class ModelTest : public ApiTest {
 protected:
  // The source may be a model or an image. A model hands its settings on to the turned one, while
  // an image has none to give.
  static Model Rotated(KovId source, double angle, int64_t interpolation = K_DEFAULT) {
    return Model(KpatAllocRotatedModel(K_HOST_SYSTEM, source, angle, interpolation, K_MODEL_CLASSIC, nullptr));
  }

  // The background decides two things: its size sets where the copy is clipped, and its pixels
  // show through wherever the copy writes nothing.
  static Picture Copied(KovId model, Picture background, int64_t what) {
    const HostImage image = ToImage(background);
    KpatCopy(model, image, what);
    EXPECT_TRUE(CallSucceeded());
    return ToPicture(image);
  }

  // Has to stay ahead of image_, which is initialised from it, as members are initialised in the
  // order of their declaration.
  const Picture picture_ = RenderBackground(60, 50);
  const HostImage image_ = ToImage(picture_);
};

TEST_F(ModelTest, CopyLandsInTheTopLeftCornerAndIsClipped) {
  KovId stored = K_NULL;
  const Model model(KpatAllocModel(K_HOST_SYSTEM, image_, 40, 40, 20, 10, K_MODEL_CLASSIC, &stored));
  EXPECT_EQ(stored, model);

  // The model is 20 x 10 and the target 30 x 30, so the 10 columns to the right and the 20 rows
  // below must keep their 7.
  const Picture larger = Copied(model, Picture(30, 30, 7), K_DEFAULT);
  EXPECT_EQ(larger.Crop(0, 0, 20, 10), picture_.Crop(40, 40, 20, 10));
  EXPECT_EQ(larger.Crop(20, 0, 10, 30), Picture(10, 30, 7));
  EXPECT_EQ(larger.Crop(0, 10, 30, 20), Picture(30, 20, 7));
  EXPECT_EQ(Copied(model, Picture(15, 5), K_COPY_WITH_MARGIN), picture_.Crop(40, 40, 15, 5));
}

TEST_F(ModelTest, CopyIntoALargerImageThatFindsNoMemoryForItsCornerChangesNothing) {
  const Model model = Teach(image_, {40, 40, 20, 10});
  const HostImage larger = ToImage(Picture(30, 30, 7));
  {
    // The scope covers the copy alone, so that reading the picture back afterwards can allocate
    // again.
    const FailingAllocationScope failure(1);
    KpatCopy(model, larger, K_DEFAULT);
  }
  EXPECT_TRUE(CallFailedWith(K_ERROR_MEMORY, "Cannot allocate work buffer"));
  EXPECT_EQ(ToPicture(larger), Picture(30, 30, 7));
}

TEST_F(ModelTest, DontCarePixelsAreThoseUnderTheMaskValueAndReplaceEarlierOnes) {
  const Model model = Teach(image_, {0, 0, 6, 4});
  // With the offset (2, 3) the 6 x 4 model lies over columns 2 to 7 and rows 3 to 6 of the mask.
  // The 200 at (2, 3) therefore marks model pixel (0, 0), and the 50 at (7, 4) marks (5, 1).
  Picture mask(9, 9, 1);
  mask.At(2, 3) = 200;
  mask.At(7, 4) = 50;
  KpatSetDontCare(model, ToImage(mask), 2, 3, 200);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  KpatSetDontCare(model, ToImage(mask), 2, 3, 50);
  // A new mask makes the earlier preprocessing void.
  EXPECT_EQ(Ask(model, K_INQUIRE_PREPROCESSED), 0);

  Picture kept(6, 4, 7);
  Picture cleared(6, 4);
  kept.At(5, 1) = 99;
  cleared.At(5, 1) = 255;
  // Pixel (0, 0) stays 7, which shows that the second mask replaced the first and was not added to
  // it. Without the clearing flag unmarked pixels keep the background; with it they become 0.
  EXPECT_EQ(Copied(model, Picture(6, 4, 7), K_COPY_MASK + 99), kept);
  EXPECT_EQ(Copied(model, Picture(6, 4, 7), K_COPY_MASK | K_COPY_CLEAR_REST | K_COPY_LEVEL), cleared);
}

TEST_F(ModelTest, PreprocessingTakesEveryControlAlike) {
  const Workpiece workpiece{40, 30};
  const HostImage scene = ToImage(SceneWith(workpiece, {{70.3, 60.6}, {200.5, 150.2}}));
  // Teaches a new model for each control, so that no run can profit from the preprocessing of the
  // one before.
  const auto foundAfter = [&](int64_t control) {
    const Model model = Teach(workpiece);
    KpatSetNumber(model, K_EVERY);
    KpatPreprocModel(K_NULL, model, control);
    EXPECT_TRUE(CallSucceeded()) << control;
    EXPECT_EQ(Ask(model, K_INQUIRE_PREPROCESSED), 1) << control;
    return Find(scene, model);
  };
  const std::vector<Occurrence> found = foundAfter(K_DEFAULT);
  ASSERT_EQ(found.size(), 2);
  for (const int64_t control : {int64_t{0}, int64_t{969}, int64_t{-1}, int64_t{INT32_MAX}, int64_t{1} << 40}) {
    EXPECT_EQ(foundAfter(control), found) << control;
  }
}

TEST_F(ModelTest, RotatedModelFindsTheTurnedPatternAtTheSamePoint) {
  const Workpiece workpiece{64, 40};
  const Model source = Teach(workpiece);
  KpatSetAccuracy(source, K_ACCURACY_FINE);
  KpatSetCenter(source, 20, 12);
  for (const double angle : {0.0, 30.0, 90.0, -135.0}) {
    const Pose pose{150.25, 110.5, angle};
    const HostImage scene = ToImage(SceneWith(workpiece, {pose}));
    // The turned model keeps the reference point on the same spot of the pattern, so the expected
    // position is where (20, 12) lands in the scene, not the middle of the workpiece.
    EXPECT_TRUE(AreAt(Find(scene, Rotated(source, angle)), {PoseOfPoint(workpiece, pose, 20, 12)}, 0.2)) << angle;
    const Model fromImage = Rotated(ToImage(Render(workpiece)), angle, K_INTERPOLATE_BILINEAR | K_SIZE_ANY_ANGLE);
    // The diagonal of 64 x 40 is 75.47, cut to 75. The height is the same for each angle, even for
    // 0, because the size has to suit any of them.
    EXPECT_EQ(Ask(fromImage, K_INQUIRE_HEIGHT), 75);
    // No reference point was set on the image, so the position found is the middle of the pattern.
    EXPECT_TRUE(AreAt(Find(scene, fromImage), {pose}, 0.3)) << angle;
  }
}

TEST_F(ModelTest, RotatedModelTakesOverTheSettings) {
  const HostImage wide(1500, 50);
  HostBufCopyOffset(image_, wide, {1409, 0});
  // From here on the settings get values of their own, so that a setting lost on the way to the
  // copy would show in the comparison below.
  const Model source = Teach(wide, {1409, 5, 40, 20});
  KpatSetPosition(source, 1, 2, 3, K_EVERY);
  KpatSetNumber(source, 6);
  KpatSetAccuracy(source, 1);
  KpatSetSpeed(source, 3);
  KpatSetAcceptance(source, 41);
  KpatSetCertainty(source, 92);
  KpatSetCenter(source, -50, 4);
  KpatSetSearchParameter(source, K_PARAM_LAST_LEVEL, 1);
  KpatSetSearchParameter(source, K_PARAM_MARGIN_Y, 30);
  KpatSetSearchParameter(source, K_PARAM_EXTRA_PEAKS, 8);
  KpatSetAngle(source, K_ANGLE_SWITCH, K_ON);
  KpatSetAngle(source, K_ANGLE_RANGE_ABOVE, 5);
  KpatPreprocModel(K_NULL, source, K_DEFAULT);

  const Model copy = Rotated(source, 90);
  for (const int64_t question :
       {K_PARAM_SOURCE_X, K_PARAM_SOURCE_Y, K_INQUIRE_WINDOW_Y, K_INQUIRE_WINDOW_WIDTH, K_INQUIRE_WINDOW_HEIGHT,
        K_INQUIRE_NUMBER, K_INQUIRE_ACCURACY, K_INQUIRE_SPEED, K_INQUIRE_ACCEPTANCE, K_INQUIRE_CERTAINTY,
        K_PARAM_FIRST_LEVEL, K_PARAM_LAST_LEVEL, K_PARAM_MARGIN_Y, K_PARAM_EXTRA_PEAKS, K_PARAM_INTERMEDIATE_SCORE,
        K_ANGLE_SWITCH, K_ANGLE_RANGE_ABOVE, K_INQUIRE_PREPROCESSED}) {
    EXPECT_EQ(Ask(copy, question), Ask(source, question)) << question;
  }
  // The stored orientation is 360 - 90. Angle and reference point are checked apart from the list
  // above because turning changes them.
  EXPECT_EQ(Ask(copy, K_PARAM_MODEL_ANGLE), 270);
  // A quarter turn makes 40 x 20 into 20 x 40 and takes (x, y) to (y, 39 - x). The point (-50, 4)
  // would land at (4, 89), so its row is drawn in to the last one, 39.
  EXPECT_EQ(Ask(copy, K_INQUIRE_REFERENCE_X), 4);
  EXPECT_EQ(Ask(copy, K_INQUIRE_REFERENCE_Y), 39) << "a reference point outside is drawn in";
  EXPECT_EQ(Ask(Rotated(image_, 360), K_PARAM_EXTRA_PEAKS), 0);
}

// 360 minus the angle, counted in turns: divided by 360, the whole turns dropped and the rest times 360, which may
// change the last digits.
TEST_F(ModelTest, RotatedModelStoresItsOrientationCountedInTurns) {
  const struct {
    double angle;
    double orientation;
  } kCases[] = {{30, 330}, {360, 0}, {-90, 90}, {-0.1, 0.10000000000001563}, {-30.1, 30.099999999999987}};
  // Compared without a tolerance, so a formula that is equal on paper but rounds differently, such
  // as a plain remainder, can fail here. For -90 the steps are 450 / 360 = 1.25, then 0.25, then
  // 90.
  for (const auto& [angle, orientation] : kCases) {
    EXPECT_EQ(Ask(Rotated(image_, angle), K_PARAM_MODEL_ANGLE), orientation) << angle;
  }
}

TEST_F(ModelTest, RotatedModelThatCannotBeMadeIsReported) {
  EXPECT_EQ(Rotated(HostImage(1, 1), 10), K_NULL);
  EXPECT_TRUE(CallWasRefused("Invalid parameter specified."));
}

TEST_F(ModelTest, WholeImageCanBeTaughtTurned) {
  const Workpiece workpiece{48, 48};
  const Pose pose{100, 90, 40};
  const HostImage scene = ToImage(SceneWith(workpiece, {pose}));
  const HostImage fullMask = ToImage(Picture(48, 48, 255));
  // A mask of 255 throughout must do the same as no mask at all.
  for (const KovId mask : {KovId{K_NULL}, fullMask.Id()}) {
    const Model model(pat::AllocRotatedModelFromImage(K_HOST_SYSTEM, ToImage(Render(workpiece)), mask, pose.angle,
                                                      K_INTERPOLATE_BILINEAR, K_MODEL_CLASSIC));
    const std::vector<Occurrence> found = Find(scene, model);
    ASSERT_TRUE(AreAt(found, {pose}, 0.3));
    EXPECT_GT(found[0].score, 95);
  }
}

TEST_F(ModelTest, TurningAWholeImageWithoutAMaskLeavesTheImageAsItWas) {
  Picture picture = Render(Workpiece{48, 48});
  Picture raised = picture;
  // The two pictures differ in row 20, which is 0 in one and 1 in the other.
  for (int64_t x = 0; x < 48; ++x) {
    picture.At(x, 20) = 0;
    raised.At(x, 20) = 1;
  }
  const HostImage image = ToImage(picture);
  const auto turned = [](KovId source) {
    return Model(
        pat::AllocRotatedModelFromImage(K_HOST_SYSTEM, source, K_NULL, 30, K_INTERPOLATE_BILINEAR, K_MODEL_CLASSIC));
  };
  const Model model = turned(image);
  EXPECT_EQ(ToPicture(image), picture);

  const Model expected = turned(ToImage(raised));
  const Picture canvas(Ask(expected, K_INQUIRE_WIDTH), Ask(expected, K_INQUIRE_HEIGHT), 9);
  // Black pixels must count as pattern: the row of 0 has to give the same pixels and the same
  // don't-care marks as the row of 1. The 9 of the canvas shows through where a copy writes
  // nothing.
  for (const int64_t what : {int64_t{K_DEFAULT}, int64_t{K_COPY_MASK | 200}}) {
    EXPECT_EQ(Copied(model, canvas, what), Copied(expected, canvas, what));
  }
}

TEST_F(ModelTest, WithoutCheckingOtherPixelTypesAreConverted) {
  const ArgumentCheckingScope unchecked(K_OFF);
  const HostImage deep(KovImageAllocBands(60, 50, 1, 16));
  KovImageCopy(image_, deep);
  const Model model = Teach(deep, {20, 10, 25, 25});
  EXPECT_EQ(Copied(model, Picture(25, 25), K_DEFAULT), picture_.Crop(20, 10, 25, 25));
  // The middle of the 25 x 25 rectangle at (20, 10) is 12 pixels further on both axes.
  EXPECT_TRUE(AreAt(Find(deep, model), {{32, 22}}, 0.2));
}

TEST_F(ModelTest, WithoutCheckingTheTypeFlagEightIsSetAside) {
  const ArgumentCheckingScope unchecked(K_OFF);
  for (const auto& [type, isOverscan] : {std::pair{8, false}, std::pair{K_MODEL_CLASSIC | 8, false},
                                         std::pair{K_MODEL_OVERSCAN | 8, true}, std::pair{K_MODEL_OVERSCAN, true}}) {
    const Model model = Teach(image_, {20, 10, 25, 25}, type);
    // Stops the test on a null id before PatObjectOf is asked about it.
    ASSERT_NE(model.Id(), K_NULL) << type;
    EXPECT_EQ(pat::PatObjectOf(model.Id()).overscan != nullptr, isOverscan) << type;
  }
}

TEST_F(ModelTest, WorkCopiesOfImagesCarryPixelsAndAttachedData) {
  const HostImage deep(KovImageAllocBands(60, 50, 1, 16));
  pat::HostBufferHolder usable = pat::GetUsableImage(deep);
  KovImageCopy(image_, usable.Id());
  // The pixels were written to the work copy, and kYes is what carries them back into the 16-bit
  // image. The holder is given up here, so a second work copy is fetched to read the result.
  pat::ReleaseUsableImage(deep, std::move(usable), pat::CopyBack::kYes);
  EXPECT_EQ(ToPicture(pat::GetUsableImage(deep).Id()), picture_);

  // On its own system an image is handed back as it is, with the same id; another system gets a
  // copy with an id of its own.
  EXPECT_EQ(pat::ImageOnSystem(image_, K_HOST_SYSTEM).Id(), image_);
  const pat::HostBufferHolder elsewhere = pat::ImageOnSystem(image_, K_HOST_SYSTEM + 1);
  EXPECT_NE(elsewhere.Id(), image_);
  EXPECT_EQ(ToPicture(elsewhere.Id()), picture_);

  const std::array data = {std::byte{1}, std::byte{2}, std::byte{3}};
  std::array<std::byte, 3> copied{};
  HostBufControl(image_, BufItem::kReserveAttached, data.size());
  HostPutAttachedData(image_, data);
  // The test reserves room for the data on the source but not on the target, so the copying has to
  // provide it there.
  EXPECT_TRUE(pat::CopyAttachedData(image_, deep));
  HostGetAttachedData(deep, copied);
  EXPECT_EQ(copied, data);
}

}  // namespace
}  // namespace kov::test
