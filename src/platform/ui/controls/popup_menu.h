#pragma once

#include <functional>
#include <optional>
#include <span>

#include "platform/ui/window.h"

namespace kov::pat::ui {

// A context menu. It is drawn inside the dialog, so it never grabs the desktop's pointer or keyboard.
class PopupMenu : public Window {
 public:
  // Called after the menu has closed.
  std::function<void(int command)> onCommand;

  // Opens at a point of `owner`, or as near to it as the dialog has room, and returns at once. It is no wider than the
  // dialog: a text that does not fit ends in an ellipsis. The owner gets the focus when the menu closes. Owner and
  // items must outlive the open menu.
  void Open(Window& owner, Point at, std::span<const MenuItem> items);
  void Close();

  std::span<const MenuItem> Items() const { return items_; }
  Rect ItemRect(size_t item) const;

 protected:
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnMouseMove(const MouseEvent& event) override;
  bool OnMouseUp(const MouseEvent& event) override;
  bool OnMouseWheel(const MouseEvent&) override { return true; }
  bool OnKeyDown(const KeyEvent& event) override;
  void OnCaptureLost() override { Close(); }
  std::optional<Cursor> CursorAt(Point) const override { return Cursor{}; }

 private:
  int HeightOf(const MenuItem& item) const;
  Size NeededSize() const;
  void HighlightItemAt(Point point);
  void HighlightNext(bool backwards);
  void ChooseHighlighted();

  Window* owner_ = nullptr;
  std::span<const MenuItem> items_;
  std::optional<size_t> highlighted_;
};

}  // namespace kov::pat::ui
