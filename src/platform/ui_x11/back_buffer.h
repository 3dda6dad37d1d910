/*
 * Declares an off-screen drawing surface: the overridden methods change only the pixmap, and
 * CopyTo then shows an area of it at the same position in a window.
 */
#pragma once

#include "platform/ui/backend.h"
#include "platform/ui_x11/font.h"

namespace kov::pat::ui::x11 {

// A pixmap in the format of the screen, which must be true colour.
class PixmapCanvas final : public Canvas {
 public:
  PixmapCanvas(const Connection& connection, const TextFont& font, Size size);
  ~PixmapCanvas() override;
  PixmapCanvas(const PixmapCanvas&) = delete;
  PixmapCanvas& operator=(const PixmapCanvas&) = delete;

  Size Extent() const { return size_; }
  void CopyTo(::Window window, const Rect& area) const;

  void Fill(const Rect& area, Colour colour) override;
  void DrawText(Point topLeft, std::wstring_view text, Colour colour, const Rect& clip) override;
  void DrawPixels(const Rect& area, std::span<const Colour> pixels) override;

 private:
  unsigned long ScreenPixel(Colour colour) const;

  // Held by reference, like the font: both must outlive the canvas.
  const Connection& connection_;
  Display* display_;
  Screen* screen_;
  const TextFont& font_;
  Size size_;
  // Must stay after display_, screen_ and before context_, since members are initialised in this
  // order.
  Pixmap pixmap_;
  GC context_;
  XftDraw* textTarget_;
};

}  // namespace kov::pat::ui::x11
