#pragma once

#include <span>
#include <string_view>

#include "platform/ui/backend.h"

namespace kov::pat::ui {

enum class Align { kLeft, kCentre, kRight };

// Draws on a canvas in the coordinates of one window, and never outside its clip rectangle.
class Painter {
 public:
  Painter(Canvas& canvas, const Metrics& metrics, const Rect& clip) : canvas_(canvas), metrics_(metrics), clip_(clip) {}

  // A painter with its origin at the top-left corner of `area`, which it does not leave.
  Painter Within(const Rect& area) const;
  // All that needs painting; it may be empty.
  Rect Clip() const { return clip_.Moved(Point{} - origin_); }

  void Fill(const Rect& area, Colour colour);
  // Outlines are one pixel wide and lie just inside the rectangle.
  void Outline(const Rect& area, Colour colour);
  void DottedOutline(const Rect& area, Colour colour);
  // One line, centred vertically. What does not fit is replaced by an ellipsis.
  void Text(const Rect& box, std::wstring_view text, Colour colour, Align align = Align::kLeft);
  // Centred both ways, and broken at blanks where it is too wide.
  void WrappedText(const Rect& box, std::wstring_view text, Colour colour);
  // Centred in the box. With an `ink`, the icon's black is drawn in that colour.
  void DrawIcon(const Rect& box, const Icon& icon, Colour ink = kBlack);
  // `pixels` holds the rows of Clip() without gaps.
  void FillClip(std::span<const Colour> pixels);

 private:
  Canvas& canvas_;
  const Metrics& metrics_;
  Point origin_;
  Rect clip_;  // in the canvas's coordinates
};

}  // namespace kov::pat::ui
