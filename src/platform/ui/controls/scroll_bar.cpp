#include "platform/ui/controls/scroll_bar.h"

#include <cstdint>

#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kTicksBeforeRepeat = 6;
constexpr int kThumbInset = 3;

// value * numerator / denominator, rounded; 0 for a denominator that is not positive.
int Proportion(int64_t value, int64_t numerator, int64_t denominator) {
  return denominator > 0 ? static_cast<int>((value * numerator + denominator / 2) / denominator) : 0;
}

}  // namespace

void ScrollBar::SetRange(const ScrollRange& range) {
  range_ = range;
  SetPosition(position_);
}

void ScrollBar::SetPosition(int position) {
  position_ = std::clamp(position, range_.minimum, range_.Limit());
  Invalidate();
}

int ScrollBar::PositionAfter(ScrollCode code, int thumbPosition, int line) const {
  if (code == ScrollCode::kThumbTrack) return thumbPosition;
  const bool byLine = code == ScrollCode::kLineBack || code == ScrollCode::kLineForward;
  const bool back = code == ScrollCode::kLineBack || code == ScrollCode::kPageBack;
  return position_ + (back ? -1 : 1) * (byLine ? line : range_.page);
}

int ScrollBar::Length() const { return IsVertical() ? Bounds().Height() : Bounds().Width(); }

int ScrollBar::Thickness() const { return IsVertical() ? Bounds().Width() : Bounds().Height(); }

int ScrollBar::ThumbLength() const {
  const int track = Length() - 2 * ArrowLength();
  const int proportional = Proportion(track, range_.page, int64_t{range_.maximum} - range_.minimum + 1);
  return std::min(std::max(proportional, Thickness()), track);
}

Rect ScrollBar::Section(int start, int length) const {
  return IsVertical() ? Rect::At(0, start, Thickness(), length) : Rect::At(start, 0, length, Thickness());
}

Rect ScrollBar::ThumbRect() const {
  const int span = range_.Limit() - range_.minimum;
  if (!IsEnabled() || span == 0) return {};
  return Section(ArrowLength() + Proportion(ThumbTravel(), position_ - range_.minimum, span), ThumbLength());
}

ScrollCode ScrollBar::CodeAt(Point point) const {
  const int along = Along(point);
  const int thumbStart = Along(ThumbRect().Origin());
  if (along < ArrowLength()) return ScrollCode::kLineBack;
  if (along >= Length() - ArrowLength()) return ScrollCode::kLineForward;
  if (along < thumbStart) return ScrollCode::kPageBack;
  return along < thumbStart + ThumbLength() ? ScrollCode::kThumbTrack : ScrollCode::kPageForward;
}

void ScrollBar::OnPaint(Painter& painter) {
  painter.Fill(ClientRect(), theme::kTrough);
  painter.Fill(IsVertical() ? ThumbRect().Shrunk(kThumbInset, 0) : ThumbRect().Shrunk(0, kThumbInset), theme::kThumb);
  PaintArrow(painter, 0, false);
  PaintArrow(painter, Length() - ArrowLength(), true);
}

void ScrollBar::PaintArrow(Painter& painter, int start, bool forward) const {
  const int depth = Thickness() / 4;
  const int first = start + (ArrowLength() - depth) / 2;
  for (int i = 0; i < depth; ++i) {
    const int inset = Thickness() / 2 - (forward ? depth - i : i + 1);
    const Rect line = Section(first + i, 1);
    painter.Fill(IsVertical() ? line.Shrunk(inset, 0) : line.Shrunk(0, inset),
                 IsEnabled() ? theme::kText : theme::kDisabledText);
  }
}

bool ScrollBar::OnMouseDown(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft) return true;
  CaptureMouse();
  pressed_ = CodeAt(event.position);
  gripOffset_ = Along(event.position - ThumbRect().Origin());
  heldTicks_ = 0;
  if (pressed_ != ScrollCode::kThumbTrack) Report(pressed_, position_);
  return true;
}

bool ScrollBar::OnMouseMove(const MouseEvent& event) {
  if (!HasCapture() || pressed_ != ScrollCode::kThumbTrack) return true;
  const int travelled = std::clamp(Along(event.position) - gripOffset_ - ArrowLength(), 0, ThumbTravel());
  Report(pressed_, range_.minimum + Proportion(range_.Limit() - range_.minimum, travelled, ThumbTravel()));
  return true;
}

bool ScrollBar::OnMouseUp(const MouseEvent& event) {
  if (event.button == MouseButton::kLeft) ReleaseMouse();
  return true;
}

void ScrollBar::OnMouseHeld() {
  if (pressed_ == ScrollCode::kThumbTrack || ++heldTicks_ < kTicksBeforeRepeat) return;
  if (CodeAt(MousePosition()) == pressed_) Report(pressed_, position_);
}

void ScrollBar::Report(ScrollCode code, int thumbPosition) const {
  if (onScroll) onScroll(code, thumbPosition);
}

}  // namespace kov::pat::ui
