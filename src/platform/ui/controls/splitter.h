#pragma once

#include <array>
#include <optional>

#include "platform/ui/window.h"

namespace kov::pat::ui {

// Two panes, one above the other, and a bar between them that the user can drag. The upper pane gets its ideal
// height as far as there is room, the lower one the rest.
class Splitter : public Window {
 public:
  static constexpr int kBarHeight = 7;
  static constexpr int kTrackerOffset = 3;  // from the top of the bar to the line that stands for it during a drag

  // Both must be attached to the splitter already.
  void SetPanes(Window& upper, Window& lower);
  // Lays the panes out at once.
  void SetUpperHeight(int idealHeight);
  Rect BarRect() const;

 protected:
  // The bar has been dragged so that the tracker line lies at `tracker`. This version draws the line there and leaves
  // the panes until the button is released.
  virtual void OnInvertTracker(const Rect& tracker);

  void OnSize(SizeType, Size) override { LayOut(); }
  void OnPaint(Painter& painter) override;
  void OnPaintOverChildren(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnMouseMove(const MouseEvent& event) override;
  bool OnMouseUp(const MouseEvent& event) override;
  void OnCaptureLost() override { ShowTracker({}); }
  std::optional<Cursor> CursorAt(Point point) const override;

 private:
  int ClampBarTop(int top) const { return std::max(std::min(top, Bounds().Height() - kBarHeight), 0); }
  void LayOut();
  void ShowTracker(const Rect& tracker);

  std::array<const Window*, 2> panes_{};  // only compared with the children, so a pane may go first
  int idealHeight_ = 0;
  int gripOffset_ = 0;
  Rect tracker_;
};

}  // namespace kov::pat::ui
