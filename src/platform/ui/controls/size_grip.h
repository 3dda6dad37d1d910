#pragma once

#include "platform/ui/window.h"

namespace kov::pat::ui {

// A strip for the bottom of a dialog. Dragging its right end resizes the dialog.
class SizeGrip : public Window {
 public:
  Rect GripRect() const;

 protected:
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnMouseMove(const MouseEvent& event) override;
  bool OnMouseUp(const MouseEvent& event) override;
  std::optional<Cursor> CursorAt(Point point) const override;

 private:
  Point toCorner_;  // from the pointer to the dialog's bottom-right corner
};

}  // namespace kov::pat::ui
