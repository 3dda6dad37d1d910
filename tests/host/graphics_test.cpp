/*
 * Draws boxes, lines and graphic lists into a 6 by 4 image and compares the pixels with a small
 * text picture. Drawing goes either straight to an image or into a list that is rendered later,
 * and both ways must give the same pixels. The last test follows regions, which are graphic lists
 * attached to images, through children and copies.
 */
#include <cmath>
#include <string>

#include "host_test.h"

namespace kov::test {
namespace {

class Graphics : public HostTest {
 protected:
  // This runs before the base class destroys its leak check, so the list is gone by then, even
  // when a failed ASSERT ends a test early.
  ~Graphics() override { KovGraphicListFree(list); }

  // The image row by row, with '#' for every pixel that is not 0. Clears it for the next drawing.
  std::string TakePicture() const {
    std::string picture;
    for (const uint8_t pixel : image.Pixels()) {
      // A row takes 7 characters, 6 pixels and a space, so this must change with the width of the
      // image.
      if (picture.size() % 7 == 6) picture += ' ';
      picture += pixel != 0 ? '#' : '.';
    }
    HostBufClear(image, 0);
    return picture;
  }

  HostImage image{6, 4};
  KovId list = KovGraphicListAlloc();
};

TEST_F(Graphics, BoxesRoundInwardAndTurnCounterClockwise) {
  // Sizes a hair below a whole number must not lose a pixel: just under 4 around x = 2.5 still
  // covers columns 1 to 4.
  constexpr double kShrink = 0x1p-23;
  HostGraRectAngle(K_DEFAULT, image, {{2.5, 1}, 4 - kShrink, 3 - kShrink, 0});
  EXPECT_EQ(TakePicture(), ".####. .#..#. .####. ......");
  HostGraRectAngle(K_DEFAULT, image, {{2, 1.5}, 4 - kShrink, 3 - kShrink, 90});
  EXPECT_EQ(TakePicture(), ".###.. .#.#.. .#.#.. .###..");
  // Without height the box collapses to a line, here cut off at the image's edges. It rises to the
  // right because angles turn counterclockwise although y grows downwards.
  HostGraRectAngle(K_DEFAULT, image, {{2, 1}, 100, 0, 45});
  EXPECT_EQ(TakePicture(), "...#.. ..#... .#.... #.....");
}

TEST_F(Graphics, LinesAreClippedHoweverFarTheyReach) {
  // The first line fills rows 0 to 2 in pairs, the second all of row 3, and the third only the
  // pixel at (5, 0). The other four leave no mark: two have an end that is not finite, one passes
  // outside the image, and the length of the last, 3.4e308, overflows a double.
  const LineSegment lines[] = {{{5, 2}, {0, 0}},
                               {{-1e15, 3}, {1e15, 3}},
                               {{5, -1e300}, {5, 0}},
                               {{NAN, 0}, {3, 3}},
                               {{0, 0}, {HUGE_VAL, 0}},
                               {{-9, -9}, {-1, 20}},
                               {{-1.7e308, -1.7e308}, {1.7e308, 1.7e308}}};
  HostGraLines(K_DEFAULT, image, lines);
  EXPECT_EQ(TakePicture(), "##...# ..##.. ....## ######");
}

TEST_F(Graphics, AListKeepsGeometryAndColourAndRendersAsDirectDrawingDoes) {
  const KovId context = KovGraphicsContextAlloc();
  KovGraphicsContextSetColor(context, K_COLOR_RGB(1, 2, 3));
  const HostImage direct(KovImageAllocBands(20, 20, 3, 8));
  const HostImage rendered(KovImageAllocBands(20, 20, 3, 8));
  const KovId temporary = HostGraListAlloc();
  const LineSegment line{{0, 0}, {19, 7.5}};
  for (const KovId destination : {direct.Id(), temporary}) {
    HostGraLines(context, destination, {&line, 1});
    HostGraRectAngle(context, destination, {{9.25, 11}, 12, 6, 30});
  }
  // The lists are copied and rendered only after this, so their graphics must hold the colour
  // themselves.
  KovGraphicsContextFree(context);
  HostGraListCopy(temporary, list);
  HostGraListFree(temporary);
  // Copying appends, so a list copied onto itself must take only the entries it had at the start.
  // Its line and box become four entries, with the second line at index 2 and the second box at 3.
  HostGraListCopy(list, list);

  ASSERT_EQ(KovGraphicListCount(list), 4);
  KovGraphic graphic;
  KovGraphicListGet(list, 2, &graphic);
  EXPECT_EQ(graphic.endY, 7.5);
  EXPECT_EQ(HostGraListInquire(list, 3, GraphicItem::kAnchor), K_ANCHOR_CENTER);
  EXPECT_EQ(HostGraListInquire(list, 3, GraphicGeometry::kX), 9.25);
  KovGraphicListGet(list, 4, &graphic);
  EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER);

  KovGraphicListRender(list, rendered);
  EXPECT_EQ(rendered.Pixels(), direct.Pixels());
  EXPECT_EQ(rendered.Child({0, 0, 1, 1}).Pixels(), (Bytes{1, 2, 3}));
}

TEST_F(Graphics, FilledRectanglesInWorldUnitsNeedACalibration) {
  KovGraphic rectangle{.type = K_GRAPHIC_RECTANGLE,
                       .x = 2,
                       .y = 2,
                       .width = 5,
                       .height = 2,
                       .anchor = K_ANCHOR_CORNER,
                       .filled = 1,
                       .units = K_UNITS_WORLD,
                       .color = 9};
  KovGraphicListAdd(list, &rectangle);
  KovGraphicListRender(list, image);
  EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_OPERATION);

  const double twoUnitsPerPixel[] = {2, 0, 0, 0, 2, 0, 0, 0, 1};
  const KovId calibration = KovCalibrationAlloc(twoUnitsPerPixel);
  KovImageSetCalibration(image, calibration);
  // The image must go on using the calibration after its id is freed.
  KovCalibrationFree(calibration);
  KovGraphicListRender(list, image);
  // World corners (2, 2) and (7, 4) become pixels (1, 1) and (3.5, 2), which cover columns 1 to 3
  // and rows 1 to 2. A mark anywhere else would mean that the refused rendering had drawn
  // something.
  EXPECT_EQ(TakePicture(), "...... .###.. .###.. ......");

  rectangle.anchor = 0;
  KovGraphicListAdd(list, &rectangle);
  EXPECT_EQ(KovGraphicListCount(list), 1);
}

TEST_F(Graphics, ChildrenInheritTheRegionButDecideForThemselvesWhetherItApplies) {
  const HostImage child = image.Child({1, 1, 3, 3});
  KovImageSetRegionRectangle(image, 1, 2, 3, 4, 5, K_UNITS_PIXEL);
  const KovId region = HostBufInquire(child, BufItem::kRegion);
  EXPECT_EQ(HostGraListInquire(region, 0, GraphicItem::kFilled), 1);
  EXPECT_EQ(HostGraListInquire(region, 0, GraphicGeometry::kAngle), 5);

  // Switching the region off here leaves the parent's setting alone, but a child made from this
  // child starts with it off.
  KovImageUseRegion(child, K_OFF);
  EXPECT_EQ(HostBufInquire(image, BufItem::kRegionUse), kRegionApplied);
  EXPECT_EQ(HostBufInquire(child.Child({0, 0, 1, 1}), BufItem::kRegionUse), kRegionIgnored);

  const HostImage copy(6, 4);
  HostBufCopy(image, copy);
  EXPECT_EQ(HostBufInquire(copy, BufItem::kRegion), K_NULL);

  // The copy's region must outlast its removal from the image, while the child loses it together
  // with its parent.
  KovImageSetRegion(copy, region);
  KovImageSetRegion(image, K_NULL);
  EXPECT_EQ(HostBufInquire(child, BufItem::kRegion), K_NULL);
  EXPECT_EQ(HostGraListInquire(HostBufInquire(copy, BufItem::kRegion), ListItem::kCount), 1);
}

}  // namespace
}  // namespace kov::test
