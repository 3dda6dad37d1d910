/*
 * Draws into a pixmap on the X server and copies finished areas to a window. Colours are converted
 * to the screen's pixel layout through the visual's channel masks; fills and images go through the
 * graphics context, text through an Xft target on the same pixmap. Drawing is skipped when the
 * connection cannot send.
 */
#include "platform/ui_x11/back_buffer.h"

#include <X11/Xutil.h>

#include <bit>
#include <vector>

namespace kov::pat::ui::x11 {
namespace {

constexpr int kChannelBits = 16;
constexpr unsigned short kOpaque = 0xFFFF;
constexpr int kRowAlignmentBits = 32;

XRenderColor WideChannels(Colour colour) {
  // Multiplying by 0x101 repeats the byte, so that the full range is reached: 0x80 gives 0x8080
  // and 0xFF gives 0xFFFF.
  const auto widen = [](Colour channel) { return static_cast<unsigned short>((channel & 0xFF) * 0x101); };
  return {widen(colour >> 16), widen(colour >> 8), widen(colour), kOpaque};
}

// Lines up the top bit of a 16-bit value with the top bit of the mask, then drops the low bits
// that do not fit. For 0x8080 and mask 0x07E0, the shifts give 0x404 and the mask leaves 0x400.
unsigned long PlaceChannel(unsigned long value, unsigned long mask) {
  return (value << std::bit_width(mask) >> kChannelBits) & mask;
}

}  // namespace

PixmapCanvas::PixmapCanvas(const Connection& connection, const TextFont& font, Size size)
    : connection_(connection),
      display_(connection.Handle()),
      screen_(DefaultScreenOfDisplay(display_)),
      font_(font),
      size_(size),
      pixmap_(
          XCreatePixmap(display_, RootWindowOfScreen(screen_), size.width, size.height, DefaultDepthOfScreen(screen_))),
      context_(XCreateGC(display_, pixmap_, 0, nullptr)) {
  // Otherwise each XCopyArea with this context could bring exposure events that nobody here wants.
  XSetGraphicsExposures(display_, context_, False);
  const auto lock = LockXft();
  textTarget_ = XftDrawCreate(display_, pixmap_, DefaultVisualOfScreen(screen_), DefaultColormapOfScreen(screen_));
}

PixmapCanvas::~PixmapCanvas() {
  const auto lock = LockXft();
  // The text target draws on the pixmap, so it goes first.
  if (textTarget_ != nullptr) XftDrawDestroy(textTarget_);
  XFreeGC(display_, context_);
  XFreePixmap(display_, pixmap_);
}

void PixmapCanvas::CopyTo(::Window window, const Rect& area) const {
  XCopyArea(display_, pixmap_, window, context_, area.left, area.top, area.Width(), area.Height(), area.left, area.top);
}

unsigned long PixmapCanvas::ScreenPixel(Colour colour) const {
  const Visual& visual = *DefaultVisualOfScreen(screen_);
  const XRenderColor wide = WideChannels(colour);
  return PlaceChannel(wide.red, visual.red_mask) | PlaceChannel(wide.green, visual.green_mask) |
         PlaceChannel(wide.blue, visual.blue_mask);
}

void PixmapCanvas::Fill(const Rect& area, Colour colour) {
  if (!connection_.CanSend()) return;
  XSetForeground(display_, context_, ScreenPixel(colour));
  XFillRectangle(display_, pixmap_, context_, area.left, area.top, area.Width(), area.Height());
}

void PixmapCanvas::DrawText(Point topLeft, std::wstring_view text, Colour colour, const Rect& clip) {
  if (textTarget_ == nullptr || !connection_.CanSend()) return;
  font_.Draw(textTarget_, topLeft, text, {ScreenPixel(colour), WideChannels(colour)}, clip);
}

// Takes the pixels row by row from the top left; there must be at least width times height of
// them.
void PixmapCanvas::DrawPixels(const Rect& area, std::span<const Colour> pixels) {
  const auto [width, height] = area.Extent();
  XImage* image = XCreateImage(display_, DefaultVisualOfScreen(screen_), DefaultDepthOfScreen(screen_), ZPixmap, 0,
                               nullptr, width, height, kRowAlignmentBits, 0);
  if (image == nullptr) return;
  // Xlib worked out bytes_per_line, padding included: three pixels of 16 bits take 8 bytes, not 6.
  std::vector<char> bytes(static_cast<size_t>(image->bytes_per_line) * height);
  image->data = bytes.data();
  auto pixel = pixels.begin();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) XPutPixel(image, x, y, ScreenPixel(*pixel++));
  }
  if (connection_.CanSend()) XPutImage(display_, pixmap_, context_, image, 0, 0, area.left, area.top, width, height);
  // XDestroyImage would free the data, which belongs to the vector.
  image->data = nullptr;
  XDestroyImage(image);
}

}  // namespace kov::pat::ui::x11
