#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/input.h"
#include "platform/ui/painter.h"

namespace kov::pat::ui {

class Dialog;

// How a buffered paint has a window draw its background, itself and its children into an off-screen painter, so that
// the screen receives the result in one step.
class DefaultProcForwarder {
 public:
  virtual void ForwardToDefaultProc(Painter& painter) = 0;

 protected:
  ~DefaultProcForwarder() = default;
};

// A rectangle in a dialog that paints itself and takes input; as it stands, a transparent container.
//
// A window does not own its children: they are usually members of their parent's class. A window can be set up before
// it is attached, and parent and child may be destroyed in either order. Only the dialog's thread may touch it.
class Window : private DefaultProcForwarder {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Puts the window on top of the parent's children and last in the tab order, then calls OnCreate and OnSize.
  void Attach(Window& parent, const Rect& bounds);
  void Attach(Window& parent, const ControlTemplate& control);
  // Calls OnDestroy and takes the window and all below it out of the tree. Does nothing when it is not attached.
  void Detach();
  bool IsAttached() const { return parent_ != nullptr; }
  Window* Parent() const { return parent_; }
  // Bottom-most first.
  const std::vector<Window*>& Children() const { return children_; }
  // The open dialog that the window is in, or null.
  Dialog* Root() const;
  // Outside an open dialog, those of a standard screen on which text has no size.
  const Metrics& Measure() const;

  int Id() const { return id_; }
  void SetId(int id) { id_ = id; }
  const std::wstring& Text() const { return text_; }
  void SetText(std::wstring_view text);

  // In the parent's coordinates. A negative size becomes 0; a new size calls OnSize.
  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& bounds);
  Size ClientSize() const { return bounds_.Extent(); }
  Rect ClientRect() const { return Rect::At({}, ClientSize()); }
  void MoveTo(Point origin) { SetBounds(Rect::At(origin, ClientSize())); }
  void MoveBy(int dx, int dy) { SetBounds(bounds_.Moved({dx, dy})); }
  void Resize(Size size) { SetBounds(Rect::At(bounds_.Origin(), size)); }
  void GrowBy(int dx, int dy) { Resize({bounds_.Width() + dx, bounds_.Height() + dy}); }
  Point ToRoot(Point point) const;
  Point FromRoot(Point point) const { return point - ToRoot({}); }

  // Above or below the siblings. The tab order stays.
  void Raise();
  void Lower();

  // A hidden or disabled window and its children take no input: the mouse reaches what lies behind them.
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  // Whether the window and all its ancestors are visible.
  bool IsShowing() const;

  // Asks for a repaint, which happens when the thread has handled the waiting events.
  void Invalidate() { Invalidate(ClientRect()); }
  void Invalidate(const Rect& area);

  void SetFocus();
  bool HasFocus() const;
  // Sends all mouse events to this window, wherever the pointer is.
  void CaptureMouse();
  // Does nothing unless this window holds the capture.
  void ReleaseMouse();
  bool HasCapture() const;
  // Where the pointer was at the last mouse event, in this window's coordinates.
  Point MousePosition() const;

 protected:
  // Replaces `count` characters from `position` on, and asks for a repaint. Only the text after them moves, so that
  // an edit of a long text copies no more than that.
  void ReplaceText(size_t position, size_t count, std::wstring_view text);

  virtual void OnCreate() {}
  // Not called when the window object itself is destroyed.
  virtual void OnDestroy() {}
  // Only a dialog gets a type other than kRestored.
  virtual void OnSize(SizeType /*type*/, Size /*size*/) {}
  // Before and after the children are painted.
  virtual void OnPaint(Painter& /*painter*/) {}
  virtual void OnPaintOverChildren(Painter& /*painter*/) {}

  // Input that a window does not handle, by returning false, goes to its parent.
  virtual bool OnMouseDown(const MouseEvent& /*event*/) { return false; }
  virtual bool OnMouseUp(const MouseEvent& /*event*/) { return false; }
  virtual bool OnMouseMove(const MouseEvent& /*event*/) { return false; }
  virtual bool OnMouseWheel(const MouseEvent& /*event*/) { return false; }
  virtual bool OnKeyDown(const KeyEvent& /*event*/) { return false; }
  // Asked after every mouse event. Nothing leaves the choice to the parent, and in the end to the arrow.
  virtual std::optional<Cursor> CursorAt(Point /*point*/) const { return std::nullopt; }

  // Called at a steady pace while this window holds the capture and a button is down.
  virtual void OnMouseHeld() {}
  // The capture ended other than by ReleaseMouse, as when the user turned to another application.
  virtual void OnCaptureLost() {}
  virtual void OnKillFocus() {}
  // Whether Tab stops here and a click brings the focus.
  virtual bool TakesFocus() const { return false; }

 private:
  friend class Dialog;

  virtual Dialog* AsOpenDialog() { return nullptr; }
  void DetachChildren();
  void Unlink();
  void WithdrawFromInput();
  bool IsWithin(const Window& ancestor) const;
  void ForwardToDefaultProc(Painter& painter) final;
  Window& InputTargetAt(Point point);
  void CollectTabStops(std::vector<Window*>& stops);

  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  std::vector<Window*> tabOrder_;
  Rect bounds_;
  std::wstring text_;
  int id_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
};

}  // namespace kov::pat::ui
