#pragma once

#include <X11/Xft/Xft.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/rect.h"
#include "platform/ui_x11/connection.h"

namespace kov::pat::ui::x11 {

// The desktop's sans-serif font. It must not outlive its connection.
class TextFont {
 public:
  // Null when the system has no font.
  static std::unique_ptr<TextFont> Open(const Connection& connection, int pixelSize);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  int LineHeight() const { return font_->ascent + font_->descent; }
  int64_t Width(std::wstring_view text) const;
  // Draws only what lies inside the clip rectangle, however long the text.
  void Draw(XftDraw* target, Point topLeft, std::wstring_view text, const XftColor& colour, const Rect& clip) const;

 private:
  TextFont(const Connection& connection, XftFont* font) : connection_(connection), font_(font) {}
  // Of a run short enough for Xft's 16 bits; the caller holds the lock.
  int RunWidth(std::wstring_view run) const;

  const Connection& connection_;
  XftFont* font_;
};

}  // namespace kov::pat::ui::x11
