/*
 * Checks what drawing a model or a result produces, both as graphics collected in a list and as
 * pixels in an image. Most tests draw through a helper that returns the list's graphics, then
 * compare their coordinates; the others compare a whole canvas with a picture built by hand. The
 * fixture teaches a 60 by 40 model at (100, 50) of a background image, and the expected numbers
 * follow from that place, the reference point and the angle.
 */
#include <array>
#include <vector>

#include "api/draw_list_proxy.h"
#include "engine/objects/classic_find.h"
#include "support/api_fixture.h"

namespace kov::test {
namespace {

constexpr int64_t kOutlineAndCross = K_DRAW_OUTLINE | K_DRAW_CROSS;

// By default this draws every occurrence of a result at its default placement; the graphics are
// copied out because the list is freed on return.
std::vector<KovGraphic> Drawn(KovId object, int64_t what, int64_t index = K_DEFAULT, int64_t placement = K_DEFAULT) {
  const GraphicList list(KovGraphicListAlloc());
  KpatDraw(K_DEFAULT, object, list, what, index, placement);
  EXPECT_TRUE(CallSucceeded());
  std::vector<KovGraphic> graphics(KovGraphicListCount(list));
  for (size_t i = 0; i < graphics.size(); ++i) KovGraphicListGet(list, static_cast<int64_t>(i), &graphics[i]);
  return graphics;
}

// A rectangle's centre, size and angle, or a line's two ends.
void ExpectShape(const KovGraphic& graphic, const std::vector<double>& expected, double tolerance = 1e-6) {
  const std::vector<double> actual =
      graphic.type == K_GRAPHIC_LINE ? std::vector{graphic.x, graphic.y, graphic.endX, graphic.endY}
                                     : std::vector{graphic.x, graphic.y, graphic.width, graphic.height, graphic.angle};
  // The count also checks the kind of graphic, four numbers for a line and five for a rectangle.
  // On a mismatch the helper returns here, before it could index past the shorter vector.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "number " << i;
}

class DrawTest : public ApiTest {
 protected:
  const Picture source_ = RenderBackground(200, 120);
  const HostImage image_ = ToImage(source_);
  const Model model_ = Teach(image_, {100, 50, 60, 40});
  const Result result_ = NewResult();
};

TEST_F(DrawTest, ModelIsDrawnAtTheOriginOrWhereItWasTaught) {
  KpatSetCenter(model_, 10, 5);
  for (const auto& [placement, x, y] : {std::tuple{K_DEFAULT, 0.0, 0.0}, {K_ORIGINAL, 100.0, 50.0}}) {
    const std::vector<KovGraphic> graphics = Drawn(model_, kOutlineAndCross, K_DEFAULT, placement);
    ASSERT_EQ(graphics.size(), 3);
    // The centre of 60 by 40 pixels is at (29.5, 19.5), as pixel centres run from 0 to 59 and from
    // 0 to 39. The cross sits on the reference point (10, 5) with arms of 6 and 4, a tenth of each
    // side.
    ExpectShape(graphics[0], {x + 29.5, y + 19.5, 60, 40, 0});
    ExpectShape(graphics[1], {x + 4, y + 5, x + 16, y + 5});
    ExpectShape(graphics[2], {x + 10, y + 9, x + 10, y + 1});
  }
}

TEST_F(DrawTest, OutlineFallsOnTheModelsOutermostPixels) {
  const HostImage canvas(200, 120);
  KpatDraw(K_DEFAULT, model_, canvas, K_DRAW_OUTLINE, K_DEFAULT, K_ORIGINAL);
  Picture expected(200, 120);
  // The last column is 100 + 60 - 1 = 159 and the last row 50 + 40 - 1 = 89, so the outline lies
  // on the model's pixels and not around them.
  for (int64_t x = 100; x < 160; ++x) expected.At(x, 50) = expected.At(x, 89) = 255;
  for (int64_t y = 50; y < 90; ++y) expected.At(100, y) = expected.At(159, y) = 255;
  EXPECT_EQ(ToPicture(canvas), expected);
}

TEST_F(DrawTest, PixelsAndDontCarePixelsAreClippedToTheDestination) {
  Picture mask(60, 40);
  mask.At(3, 2) = mask.At(50, 30) = 1;
  KpatSetDontCare(model_, ToImage(mask), 0, 0, 1);
  const OwnedId<KovGraphicsContextFree> context(KovGraphicsContextAlloc());
  KovGraphicsContextSetColor(context, 3);

  const HostImage canvas = ToImage(Picture(120, 60, 9));
  KpatDraw(context, model_, canvas, K_DRAW_IMAGE | K_DRAW_DONT_CARE, K_DEFAULT, K_ORIGINAL);
  EXPECT_TRUE(CallSucceeded());
  Picture expected(120, 60, 9);
  for (int64_t y = 50; y < 60; ++y) {
    for (int64_t x = 100; x < 120; ++x) expected.At(x, y) = source_.At(x, y);
  }
  // Mask pixel (3, 2) lands at (103, 52). The other one would land at (150, 80), outside the 120
  // by 60 canvas, and must be dropped without an error.
  expected.At(103, 52) = 3;
  EXPECT_EQ(ToPicture(canvas), expected);

  // Columns end at 99 here and the model starts at 100, so nothing is left to draw, which still
  // counts as success.
  const HostImage tooSmall(100, 100);
  KpatDraw(context, model_, tooSmall, K_DRAW_IMAGE | K_DRAW_DONT_CARE, K_DEFAULT, K_ORIGINAL);
  EXPECT_TRUE(CallSucceeded());
  EXPECT_EQ(ToPicture(tooSmall), Picture(100, 100));
}

TEST_F(DrawTest, OccurrenceIsDrawnInPixelsAfterItsModelIsGone) {
  const OwnedId<KovCalibrationFree> calibration(
      KovCalibrationAlloc(std::array{2., 0., 0., 0., 2., 0., 0., 0., 1.}.data()));
  KovImageSetCalibration(image_, calibration);
  {
    // The model is freed at the end of this block, so the drawing has to get the size and
    // reference point from the result alone.
    const Model model = Teach(image_, {100, 50, 60, 40});
    KpatSetCenter(model, 10, 0);
    KpatSetCenter(model, K_KEEP, 5);
    KpatFindModel(image_, model, result_);
  }
  const std::vector<KovGraphic> graphics = Drawn(result_, kOutlineAndCross);
  ASSERT_EQ(graphics.size(), 3);
  // The calibration's factor of 2 must not show: the centre is 100 + 29.5 and 50 + 19.5 in pixels,
  // and the cross is centred on (110, 55).
  ExpectShape(graphics[0], {129.5, 69.5, 60, 40, 0}, 0.2);
  ExpectShape(graphics[1], {104, 55, 116, 55}, 0.2);
}

TEST_F(DrawTest, OccurrenceAtAnAngleTurnsAboutItsReferencePoint) {
  KpatSetCenter(model_, 9.5, 19.5);
  KpatSetAngle(model_, K_ANGLE_SWITCH, K_ON);
  pat::PatObject& result = pat::PatObjectOf(result_);
  result.parameters.angleMode = K_ON;
  // Occurrences are planted instead of searched for, so that positions and angles are exact. The
  // records are then filled from them and the model before anything is drawn.
  result.parameters.angleResults.nodes = {{10, 10, 99, 0}, {100, 80, 95, 90}, {30, 30, 90, 45}};
  pat::FillResultRecords(pat::PatObjectOf(model_), result);

  EXPECT_EQ(Drawn(result_, K_DRAW_OUTLINE).size(), 3);
  const std::vector<KovGraphic> second = Drawn(result_, kOutlineAndCross, 1);
  ASSERT_EQ(second.size(), 3);
  // The reference point lies 20 to the left of the model's centre. At 90 degrees the centre is
  // therefore 20 above the occurrence at (100, 80), and the arm that was horizontal runs upward
  // from 86 to 74.
  ExpectShape(second[0], {100, 60, 60, 40, 90});
  ExpectShape(second[1], {100, 86, 100, 74});
  ExpectShape(second[2], {104, 80, 96, 80});
}

TEST_F(DrawTest, ListGetsNothingOfADrawingThatIsNotCommitted) {
  const GraphicList list(KovGraphicListAlloc());
  {
    // The proxy ends with this block without a commit, so the rectangle drawn into it must never
    // reach the list.
    const pat::DrawListProxy proxy(list, 0);
    HostGraRectAngle(K_DEFAULT, proxy.Target(), {{5, 5}, 2, 2});
  }
  EXPECT_EQ(KovGraphicListCount(list), 0);
}

}  // namespace
}  // namespace kov::test
