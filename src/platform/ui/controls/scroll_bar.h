#pragma once

#include <functional>
#include <optional>

#include "platform/ui/window.h"

namespace kov::pat::ui {

enum class Orientation { kHorizontal, kVertical };

enum class ScrollCode { kLineBack, kLineForward, kPageBack, kPageForward, kThumbTrack };

struct ScrollRange {
  int minimum = 0;
  int maximum = 0;  // included
  int page = 0;     // how much of the range is in view

  // The highest position.
  constexpr int Limit() const { return std::max(minimum, maximum - std::max(page - 1, 0)); }
};

// Reports what the user asks for; the owner decides and sets the new position.
class ScrollBar : public Window {
 public:
  explicit ScrollBar(Orientation orientation) : orientation_(orientation) {}

  // `thumbPosition` is where the thumb was dragged to for kThumbTrack, and otherwise the current position.
  std::function<void(ScrollCode code, int thumbPosition)> onScroll;

  const ScrollRange& Range() const { return range_; }
  void SetRange(const ScrollRange& range);
  // Always between the range's minimum and its limit.
  int Position() const { return position_; }
  void SetPosition(int position);
  // The position that a request leads to when a line is `line` long and a page is the range's.
  int PositionAfter(ScrollCode code, int thumbPosition, int line) const;

  // In the bar's own coordinates; empty when there is nothing to scroll.
  Rect ThumbRect() const;

 protected:
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnMouseMove(const MouseEvent& event) override;
  bool OnMouseUp(const MouseEvent& event) override;
  void OnMouseHeld() override;
  std::optional<Cursor> CursorAt(Point) const override { return Cursor{}; }

 private:
  bool IsVertical() const { return orientation_ == Orientation::kVertical; }
  int Along(Point point) const { return IsVertical() ? point.y : point.x; }
  int Length() const;
  int Thickness() const;
  int ArrowLength() const { return std::min(Thickness(), Length() / 2); }
  int ThumbLength() const;
  int ThumbTravel() const { return Length() - 2 * ArrowLength() - ThumbLength(); }
  Rect Section(int start, int length) const;
  ScrollCode CodeAt(Point point) const;
  void PaintArrow(Painter& painter, int start, bool forward) const;
  void Report(ScrollCode code, int thumbPosition) const;

  Orientation orientation_;
  ScrollRange range_;
  int position_ = 0;
  ScrollCode pressed_ = ScrollCode::kThumbTrack;
  int gripOffset_ = 0;  // from the thumb's start to where it was seized
  int heldTicks_ = 0;
};

}  // namespace kov::pat::ui
