#include "platform/ui/controls/size_grip.h"

#include "platform/ui/dialog.h"
#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kDotsPerSide = 3;
constexpr int kDotSize = 2;
constexpr int kDotPitch = 4;

}  // namespace

Rect SizeGrip::GripRect() const {
  const auto [width, height] = ClientSize();
  return {width - height, 0, width, height};
}

void SizeGrip::OnPaint(Painter& painter) {
  const auto [width, height] = ClientSize();
  for (int row = 1; row <= kDotsPerSide; ++row) {
    for (int column = 1; row + column <= kDotsPerSide + 1; ++column) {
      painter.Fill(Rect::At(width - column * kDotPitch, height - row * kDotPitch, kDotSize, kDotSize), theme::kBorder);
    }
  }
}

bool SizeGrip::OnMouseDown(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft || !GripRect().Contains(event.position)) return false;
  const Size size = Root()->ClientSize();
  toCorner_ = Point{size.width, size.height} - ToRoot(event.position);
  CaptureMouse();
  return true;
}

bool SizeGrip::OnMouseMove(const MouseEvent& event) {
  if (!HasCapture()) return false;
  const Point corner = ToRoot(event.position) + toCorner_;
  Root()->ResizeByUser({std::max(corner.x, 1), std::max(corner.y, 1)}, SizingEdge::kBottomRight);
  return true;
}

bool SizeGrip::OnMouseUp(const MouseEvent& /*event*/) {
  ReleaseMouse();
  return true;
}

std::optional<Cursor> SizeGrip::CursorAt(Point point) const {
  if (!HasCapture() && !GripRect().Contains(point)) return std::nullopt;
  return Cursor{CursorKind::kResizeCorner};
}

}  // namespace kov::pat::ui
