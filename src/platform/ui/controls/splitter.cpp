/*
 * Lays two panes out around a bar and turns a drag of that bar into a new upper height. A press on
 * the bar takes the capture, moves go to OnInvertTracker, and the release lays the panes out.
 * Painting, hit tests and layout all take the bar from BarRect, so they agree.
 */
#include "platform/ui/controls/splitter.h"

#include "platform/ui/theme.h"

namespace kov::pat::ui {

void Splitter::SetPanes(Window& upper, Window& lower) {
  panes_ = {&upper, &lower};
  LayOut();
}

void Splitter::SetUpperHeight(int idealHeight) {
  // Kept unclamped, so a pane squeezed by a small splitter regains its height when there is room
  // again.
  idealHeight_ = idealHeight;
  LayOut();
}

Rect Splitter::BarRect() const { return Rect::At(0, ClampBarTop(idealHeight_), Bounds().Width(), kBarHeight); }

void Splitter::LayOut() {
  const Rect bar = BarRect();
  // Goes over a copy, in case resizing a pane runs code that changes the list of children.
  for (Window* child : std::vector(Children())) {
    if (child == panes_[0]) child->SetBounds({0, 0, bar.right, bar.top});
    if (child == panes_[1]) child->SetBounds({0, bar.bottom, bar.right, Bounds().Height()});
  }
  Invalidate();
}

void Splitter::OnInvertTracker(const Rect& tracker) { ShowTracker(tracker); }

void Splitter::ShowTracker(const Rect& tracker) {
  Invalidate(tracker_.Union(tracker));
  tracker_ = tracker;
}

void Splitter::OnPaint(Painter& painter) {
  painter.Fill(BarRect(), theme::kFace);
  painter.Fill(BarRect().Shrunk(0, kTrackerOffset), theme::kBorder);
}

void Splitter::OnPaintOverChildren(Painter& painter) { painter.Fill(tracker_, theme::kAccent); }

bool Splitter::OnMouseDown(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft || !BarRect().Contains(event.position)) return false;
  gripOffset_ = event.position.y - BarRect().top;
  CaptureMouse();
  return true;
}

bool Splitter::OnMouseMove(const MouseEvent& event) {
  if (!HasCapture()) return false;
  // With the bar's top at 100, a press at y 103 gives gripOffset_ 3; a move to 153 then puts the
  // top at 150 and the line at 153.
  OnInvertTracker(Rect::At(0, ClampBarTop(event.position.y - gripOffset_) + kTrackerOffset, Bounds().Width(), 2));
  return true;
}

bool Splitter::OnMouseUp(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft || !HasCapture()) return false;
  ReleaseMouse();
  ShowTracker({});
  SetUpperHeight(ClampBarTop(event.position.y - gripOffset_));
  return true;
}

std::optional<Cursor> Splitter::CursorAt(Point point) const {
  if (!HasCapture() && !BarRect().Contains(point)) return std::nullopt;
  return Cursor{CursorKind::kResizeHeight};
}

}  // namespace kov::pat::ui
