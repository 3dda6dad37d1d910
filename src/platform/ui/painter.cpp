#include "platform/ui/painter.h"

#include <array>
#include <string>
#include <vector>

namespace kov::pat::ui {
namespace {

std::array<Rect, 4> Sides(const Rect& r) {
  return {Rect{r.left, r.top, r.right, r.top + 1}, Rect{r.left, r.bottom - 1, r.right, r.bottom},
          Rect{r.left, r.top, r.left + 1, r.bottom}, Rect{r.right - 1, r.top, r.right, r.bottom}};
}

std::wstring Shortened(std::wstring_view text, int width, const Metrics& metrics) {
  if (metrics.TextWidth(text) <= width) return std::wstring(text);
  const auto firstOf = [text](size_t count) { return std::wstring(text.substr(0, count)) + L"..."; };
  size_t fitting = 0;
  for (size_t tooMany = text.size(); tooMany - fitting > 1;) {
    const size_t middle = (fitting + tooMany) / 2;
    (metrics.TextWidth(firstOf(middle)) <= width ? fitting : tooMany) = middle;
  }
  return firstOf(fitting);
}

std::vector<std::wstring_view> BreakIntoLines(std::wstring_view text, int width, const Metrics& metrics) {
  std::vector<std::wstring_view> lines;
  while (!text.empty()) {
    size_t length = std::min(text.find(L'\n'), text.size());
    while (length > 0 && metrics.TextWidth(text.substr(0, length)) > width) {
      const size_t blank = text.rfind(L' ', length - 1);
      if (blank == std::wstring_view::npos) break;
      length = blank;
    }
    lines.push_back(text.substr(0, length));
    text.remove_prefix(std::min(length + 1, text.size()));
  }
  return lines;
}

}  // namespace

Painter Painter::Within(const Rect& area) const {
  Painter inner(canvas_, metrics_, clip_.Intersection(area.Moved(origin_)));
  inner.origin_ = origin_ + area.Origin();
  return inner;
}

void Painter::Fill(const Rect& area, Colour colour) {
  const Rect visible = area.Moved(origin_).Intersection(clip_);
  if (!visible.IsEmpty()) canvas_.Fill(visible, colour);
}

void Painter::Outline(const Rect& area, Colour colour) {
  if (area.IsEmpty()) return;
  for (const Rect& side : Sides(area)) Fill(side, colour);
}

void Painter::DottedOutline(const Rect& area, Colour colour) {
  if (area.IsEmpty()) return;
  for (const Rect& side : Sides(area)) {
    const Rect visible = side.Intersection(Clip());
    for (int y = visible.top; y < visible.bottom; ++y) {
      for (int x = visible.left; x < visible.right; ++x) {
        if ((x - area.left + y - area.top) % 2 == 0) Fill(Rect::At(x, y, 1, 1), colour);
      }
    }
  }
}

void Painter::Text(const Rect& box, std::wstring_view text, Colour colour, Align align) {
  const Rect visible = box.Moved(origin_).Intersection(clip_);
  if (text.empty() || visible.IsEmpty()) return;
  const std::wstring shown = Shortened(text, box.Width(), metrics_);
  const int slack = std::max(box.Width() - metrics_.LayoutWidth(shown), 0);
  const int indent = align == Align::kLeft ? 0 : align == Align::kCentre ? slack / 2 : slack;
  const Point topLeft{box.left + indent, box.top + (box.Height() - metrics_.LineHeight()) / 2};
  canvas_.DrawText(topLeft + origin_, shown, colour, visible);
}

void Painter::WrappedText(const Rect& box, std::wstring_view text, Colour colour) {
  const std::vector<std::wstring_view> lines = BreakIntoLines(text, box.Width(), metrics_);
  const int lineHeight = metrics_.LineHeight();
  int y = box.top + (box.Height() - static_cast<int>(lines.size()) * lineHeight) / 2;
  for (const std::wstring_view line : lines) {
    Text({box.left, y, box.right, y + lineHeight}, line, colour, Align::kCentre);
    y += lineHeight;
  }
}

void Painter::DrawIcon(const Rect& box, const Icon& icon, Colour ink) {
  const Size size = icon.Extent();
  const Point corner{(box.Width() - size.width) / 2, (box.Height() - size.height) / 2};
  Painter inside = Within(box);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const std::optional<Colour> pixel = icon.PixelAt(x, y);
      if (pixel) inside.Fill(Rect::At(corner + Point{x, y}, {1, 1}), *pixel == kBlack ? ink : *pixel);
    }
  }
}

void Painter::FillClip(std::span<const Colour> pixels) {
  if (!clip_.IsEmpty()) canvas_.DrawPixels(clip_, pixels);
}

}  // namespace kov::pat::ui
