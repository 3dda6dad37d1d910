/*
 * Makes X cursors for the toolkit's own. A cursor without a picture becomes a shape of the X
 * cursor font; one with a picture is split into two one-bit bitmaps, ink and mask, from which the
 * server builds a black and white cursor.
 */
#include "platform/ui_x11/cursors.h"

#include <X11/cursorfont.h>

#include <climits>
#include <vector>

namespace kov::pat::ui::x11 {
namespace {

unsigned StockShape(CursorKind kind) {
  switch (kind) {
    case CursorKind::kText:
      return XC_xterm;
    case CursorKind::kResizeWidth:
      return XC_sb_h_double_arrow;
    case CursorKind::kResizeHeight:
      return XC_sb_v_double_arrow;
    case CursorKind::kResizeCorner:
      return XC_bottom_right_corner;
    default:
      return XC_left_ptr;
  }
}

template <typename Predicate>
Pixmap BitmapOf(Display* display, const Icon& picture, Predicate isSet) {
  const auto [width, height] = picture.Extent();
  // Each row is padded to whole bytes: 17 pixels take (17 + 7) / 8 = 3 bytes.
  const int pitch = (width + CHAR_BIT - 1) / CHAR_BIT;
  std::vector<unsigned char> bits(static_cast<size_t>(pitch) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The lowest bit is the leftmost pixel, as XCreateBitmapFromData expects: x = 10 sets bit 2
      // of the row's second byte.
      if (isSet(picture.PixelAt(x, y))) bits[y * pitch + x / CHAR_BIT] |= 1U << x % CHAR_BIT;
    }
  }
  return XCreateBitmapFromData(display, DefaultRootWindow(display), reinterpret_cast<const char*>(bits.data()), width,
                               height);
}

}  // namespace

::Cursor CreateCursor(Display* display, const ui::Cursor& cursor) {
  if (cursor.picture == nullptr) return XCreateFontCursor(display, StockShape(cursor.kind));
  const Pixmap ink = BitmapOf(display, *cursor.picture, [](std::optional<Colour> pixel) { return pixel == kBlack; });
  // Pixels of any colour but black are in the mask and not in the ink, so they show white; empty
  // pixels are in neither and stay transparent.
  const Pixmap mask = BitmapOf(display, *cursor.picture, [](std::optional<Colour> pixel) { return pixel.has_value(); });
  XColor black{};
  XColor white{.red = USHRT_MAX, .green = USHRT_MAX, .blue = USHRT_MAX};
  const ::Cursor made = XCreatePixmapCursor(display, ink, mask, &black, &white, cursor.hotSpot.x, cursor.hotSpot.y);
  // The server no longer needs the bitmaps once the cursor is made.
  XFreePixmap(display, ink);
  XFreePixmap(display, mask);
  return made;
}

}  // namespace kov::pat::ui::x11
