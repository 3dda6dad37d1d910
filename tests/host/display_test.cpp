/*
 * Checks what a display paints into a window: the zoomed image, black outside it, and the overlay
 * on top. The fixture binds a 3 x 2 grey image to a display, and Paint reads any rectangle of the
 * window back as numbers that can be compared with the image's pixels.
 */
#include <array>

#include "host_test.h"

namespace kov::test {
namespace {

// The members are declared last but are initialised before the constructor's body uses them. The
// destructor's body frees the display while the image still exists.
class Displays : public HostTest {
 protected:
  Displays() { HostDispSelectWindow(display, image); }
  ~Displays() override { HostDispFree(display); }

  // Rows of `area` in the window, each pixel as its red byte.
  std::vector<uint32_t> Paint(PixelRect area) const {
    std::vector<uint32_t> rgb(area.width * area.height);
    EXPECT_TRUE(HostDispPaint(display, area, rgb));
    // Leaves the red byte, which for a grey image equals the pixel's value.
    for (uint32_t& pixel : rgb) pixel >>= 16;
    return rgb;
  }

  HostImage image{3, 2, std::array<uint8_t, 6>{10, 20, 30, 40, 50, 60}};
  KovId display = HostDispAlloc();
};

TEST_F(Displays, PaintTheZoomedImageAndBlackBeyondIt) {
  EXPECT_EQ(Paint({0, 0, 4, 2}), (std::vector<uint32_t>{10, 20, 30, 0, 40, 50, 60, 0}));
  HostDispZoom(display, 2, 2);
  // At zoom 2, window columns 1 to 4 show image columns 0, 1, 1, 2, and window rows 1 to 3 show
  // image rows 0, 1, 1.
  EXPECT_EQ(Paint({1, 1, 4, 3}), (std::vector<uint32_t>{10, 20, 20, 30, 40, 50, 50, 60, 40, 50, 50, 60}));
  HostDispZoom(display, -2, -2);
  // A zoom of -2 shows every second pixel, so the row 10, 20, 30 shrinks to 10, 30 and the third
  // column is already outside.
  EXPECT_EQ(Paint({0, 0, 3, 1}), (std::vector<uint32_t>{10, 30, 0}));
  EXPECT_EQ(TakeError(), ErrorCode::kNone);
}

TEST_F(Displays, ShowTheOverlayWhereItIsNotTransparent) {
  const KovId overlay = HostDispInquire(display, DispItem::kOverlay);
  EXPECT_EQ(ImageSize(overlay), (PixelSize{3, 2}));
  EXPECT_EQ(ImageBands(overlay), 3);
  EXPECT_EQ(HostDispInquire(display, DispItem::kTransparentColour), kDisplayTransparentColour);
  // Paints one overlay pixel, which hides the image's 60 at (2, 1); the others remain transparent.
  const HostImage corner(HostBufChild2d(overlay, {2, 1, 1, 1}));
  HostBufClear(corner, K_COLOR_RGB(200, 0, 0));
  EXPECT_EQ(Paint({0, 0, 3, 2}), (std::vector<uint32_t>{10, 20, 30, 40, 50, 200}));

  // A new selection brings a new, clear overlay.
  HostDispSelectWindow(display, image);
  EXPECT_NE(HostDispInquire(display, DispItem::kOverlay), overlay);
  EXPECT_EQ(Paint({0, 0, 3, 2}), (std::vector<uint32_t>{10, 20, 30, 40, 50, 60}));
}

TEST_F(Displays, RefuseWhatTheyCannotDo) {
  // Three entries, one fewer than the 2 x 2 rectangle needs.
  std::vector<uint32_t> small(3);
  EXPECT_FALSE(HostDispPaint(display, {0, 0, 2, 2}, small));
  EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter);
  HostDispZoom(display, 0, 1);
  EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter);
  const KovId empty = HostDispAlloc();
  EXPECT_FALSE(HostDispPaint(empty, {0, 0, 1, 1}, small));
  EXPECT_EQ(HostDispInquire(empty, DispItem::kOverlay), 0);
  HostDispFree(empty);
  HostDispInquire(image, DispItem::kOverlay);
  EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter);
}

}  // namespace
}  // namespace kov::test
