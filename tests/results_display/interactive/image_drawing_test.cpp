/*
 * Drives the selection rectangle of an image through drags in window points and checks it in image
 * pixels. A drag runs through begin, move and end, with the time between taken from a clock the
 * tests set, and the result is read back by dividing by the zoom. Selections include their last
 * column and row, while window rectangles end one past their last pixel. One test also attaches
 * the drawing to a window and looks at the pixels of the outline.
 */
#include "results_display/interactive/image_drawing.h"

#include <gtest/gtest.h>

#include "support/desktop/scripted_desktop.h"

namespace kov::pat {
namespace {

using ui::Rect;

// A drawing over an image of 50 x 40 pixels, on a clock that the test moves.
class Drawing : public testing::Test {
 protected:
  Drawing() {
    drawing.SetClock([this] { return now; });
  }

  // From one window point to another, in `seconds`; returns the selection in image pixels, or nothing.
  std::optional<Rect> Drag(ui::Point from, ui::Point to, double zoom, double seconds = 1) {
    // The clock moves on before DragEnd, so the drawing sees a drag that lasted `seconds`.
    drawing.DragBegin(from, zoom, 0, 0, 50, 40);
    drawing.DragMove(to);
    now += seconds;
    drawing.DragEnd(to);
    if (!drawing.HasSelection()) return std::nullopt;
    Rect inImage;
    drawing.GetSelectionInImage(inImage, zoom);
    return inImage;
  }

  ImageDrawing drawing;
  double now = 100;
};

TEST_F(Drawing, AQuickSmallDragIsAClick) {
  // A drag is dropped as a click when it is both short and small: 81 pixels in 0.4 s leave no
  // selection, but 0.6 s or 100 pixels is enough to keep one.
  EXPECT_EQ(Drag({10, 10}, {19, 19}, 1, 0.4), std::nullopt);  // 9 x 9 = 81 pixels
  EXPECT_EQ(Drag({10, 10}, {19, 19}, 1, 0.6), (Rect{10, 10, 19, 19}));
  EXPECT_EQ(Drag({10, 10}, {20, 20}, 1, 0.4), (Rect{10, 10, 20, 20}));  // 100 pixels
  // Dragging up and to the left gives the same rectangle with its corners put in order.
  EXPECT_EQ(Drag({19, 19}, {10, 10}, 1, 0.6), (Rect{10, 10, 19, 19}));
  // At zoom 2 the area is counted in image pixels.
  EXPECT_EQ(Drag({0, 0}, {18, 18}, 2, 0.4), std::nullopt);
  // 20 / 2 = 10, so this drag covers 10 x 10 = 100 image pixels and counts; 18 / 2 = 9 gave 81
  // above.
  EXPECT_EQ(Drag({0, 0}, {20, 20}, 2, 0.4), (Rect{0, 0, 10, 10}));
}

TEST_F(Drawing, ADragOutOfTheImageEndsOnItsLastColumnAndRow) {
  EXPECT_EQ(Drag({30, 20}, {500, 700}, 1), (Rect{30, 20, 49, 39}));
  // The start is divided by the zoom and rounded down: 30 / 4 gives 7 and 20 / 4 gives 5. The end
  // stops at 49 and 39, the last column and row.
  EXPECT_EQ(Drag({30, 20}, {500, 700}, 4), (Rect{7, 5, 49, 39}));
  EXPECT_EQ(Drag({30, 20}, {-5, -9}, 1), (Rect{0, 0, 30, 20}));
  drawing.DragBegin({0, 0}, 2, 0, 0, 50, 40);
  Rect rect{-3, -1, 100, 80};
  // Clamping uses the zoom and image size of the drag just begun: 50 x 2 = 100 and 40 x 2 = 80, so
  // the last window pixel is (99, 79).
  drawing.ClampRect(rect);
  EXPECT_EQ(rect, (Rect{0, 0, 99, 79}));
}

TEST_F(Drawing, CoversWholeImagePixels) {
  // At zoom 4, window x 5 to 10 is image columns 1 and 2, drawn from window x 4 to 12.
  drawing.DragBegin({5, 5}, 4, 0, 0, 50, 40);
  drawing.DragMove({10, 10});
  Rect inImage;
  drawing.GetSelectionInImage(inImage, 4);
  EXPECT_EQ(inImage, (Rect{1, 1, 2, 2}));
  SelectionRect selection;
  drawing.GetSelection(selection);
  Rect window;
  drawing.ToWindowRect(window, selection);
  // The drag is still open, which keeps the zoom that ToWindowRect needs. The left edge is 1 x 4 =
  // 4 and the right edge (2 + 1) x 4 = 12.
  EXPECT_EQ(window, (Rect{4, 4, 12, 12}));

  test::ScriptedDesktop desktop;
  ui::Dialog dialog{{L"Image", {100, 60}, false}};
  ASSERT_TRUE(dialog.Create());
  dialog.SetVisible(true);
  CImageWindow image;
  double zoom = 4;
  image.SetDrawing(&drawing, &zoom);
  image.Attach(dialog, Rect::At(0, 0, 200, 160));
  drawing.SetWindow(&image);
  const auto isRed = [&](int x, int y) { return desktop.PixelAt(image, {x, y}) == 0xFF0000; };
  EXPECT_TRUE(isRed(4, 4));
  EXPECT_TRUE(isRed(11, 5));
  EXPECT_TRUE(isRed(4, 6));
  // The right edge is exclusive, so column 11 is the last red one and 12 is outside. (7, 7) lies
  // inside the outline, which is not filled.
  EXPECT_FALSE(isRed(12, 4));
  EXPECT_FALSE(isRed(3, 4));
  EXPECT_FALSE(isRed(7, 7));
}

TEST_F(Drawing, IdleItHasNoWindowRectangle) {
  Drag({1, 1}, {30, 30}, 2);
  SelectionRect selection;
  drawing.GetSelection(selection);
  // Starts with other values to show that the call overwrites them with an empty rectangle.
  Rect window{1, 2, 3, 4};
  drawing.ToWindowRect(window, selection);  // the zoom is 0 after the drag
  EXPECT_EQ(window, Rect{});
  // No window was set in this test, so the call has to cope with having nothing to repaint.
  drawing.InvalidateSelection();
}

TEST_F(Drawing, SelectsOnlyRectanglesInTheImage) {
  // Right and bottom are inclusive, so 50 is one past the last column of a 50 pixel image.
  EXPECT_FALSE(drawing.SelectImageRect({0, 0, 50, 10}, true, 2, 50, 40));
  EXPECT_FALSE(drawing.HasSelection());
  EXPECT_FALSE(drawing.SelectImageRect({5, 5, 4, 10}, true, 2, 50, 40));
  EXPECT_FALSE(drawing.SelectImageRect({-1, 0, 4, 10}, true, 2, 50, 40));
  EXPECT_TRUE(drawing.SelectImageRect({3, 4, 49, 39}, true, 2, 50, 40));
  SelectionRect selection;
  drawing.GetSelection(selection);
  EXPECT_EQ(selection.left, 6);
  // The last row is scaled like the first: 39 x 2 = 78, not the 80 where the row ends.
  EXPECT_EQ(selection.bottom, 78);
  EXPECT_TRUE(drawing.HasSelection());
}

}  // namespace
}  // namespace kov::pat
