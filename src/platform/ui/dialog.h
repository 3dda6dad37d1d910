#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/event_loop.h"
#include "platform/ui/window.h"

namespace kov::pat::ui {

class Button;

enum class DialogResult { kOk, kCancel, kNotShown };

// A top-level window with one back buffer, so that the screen never shows a half-painted control. Its text is the
// title and its size that of the client area; Resize changes it and SetVisible shows it.
//
// Tab moves the focus, Enter presses the focused or else the default button, and Escape calls OnCancel.
class Dialog : public Window {
 public:
  explicit Dialog(const DialogTemplate& layout);
  ~Dialog() override;

  // Shows the dialog, and returns when it has ended and its windows are destroyed. Meanwhile the thread's other
  // dialogs take no input. Returns at once when there is no desktop; losing the desktop, or the dialog's window to
  // another program, counts as kCancel.
  DialogResult RunModal();
  void EndDialog(DialogResult result);

  // Opens the dialog hidden and without a loop of its own, calling OnCreate, OnSize and OnInitDialog. False when there
  // is no desktop.
  bool Create();
  void Destroy();
  bool IsOpen() const { return surface_ != nullptr; }

  void SetResizable(bool resizable) { resizable_ = resizable; }
  bool IsResizable() const { return resizable_; }
  void SetMinimumSize(Size size) { minimumSize_ = size; }
  // The smallest client size that the user can drag the frame to.
  Size MinimumSize() const { return OnGetMinMaxInfo(); }
  // Greys the frame's close box. A desktop may ignore that, so OnClose can still be called.
  void SetCloseBoxEnabled(bool enabled) { closable_ = enabled; }
  bool IsCloseBoxEnabled() const { return closable_; }
  // As if the user had dragged an edge of the frame: keeps the minimum size and calls OnSizing, then OnSize.
  void ResizeByUser(Size size, SizingEdge edge, SizeType type = SizeType::kRestored);

  // Without a default button, Enter calls OnOK.
  void SetDefaultButton(Button& button);
  const Button* DefaultButton() const { return defaultButton_; }
  Window* FocusedWindow() const { return focus_; }
  // What the next repaint will cover.
  const Rect& InvalidArea() const { return invalidArea_; }

  // The desktop's sign that input was not taken whole.
  void Bell();
  // False when the clipboard cannot be had.
  bool SetClipboardText(std::wstring_view text);
  // Nothing when the clipboard holds no text, or none in UTF-8.
  std::optional<std::wstring> ClipboardText() const;

 protected:
  virtual void OnInitDialog() {}
  virtual void OnOK() { EndDialog(DialogResult::kOk); }
  virtual void OnCancel() { EndDialog(DialogResult::kCancel); }
  // The frame's close box.
  virtual void OnClose() { OnCancel(); }
  virtual void OnSizing(SizingEdge /*edge*/) {}
  // Asked whenever the minimum size matters; this version answers with the one set last.
  virtual Size OnGetMinMaxInfo() const { return minimumSize_; }

  void OnPaint(Painter& painter) override;
  bool OnKeyDown(const KeyEvent& event) override;

 private:
  friend class EventLoop;
  friend class Window;
  using MouseHandler = bool (Window::*)(const MouseEvent&);

  Dialog* AsOpenDialog() override { return IsOpen() ? this : nullptr; }
  void Handle(const Event& event);
  void HandleInput(const Event& event);
  void RouteMouse(MouseHandler handler, const MouseEvent& event);
  void RouteKey(const KeyEvent& event);
  Window& MouseTarget();
  void FocusClickedWindow();
  void FocusNextTabStop(bool backwards);
  void MoveFocus(Window* window);
  void MoveCapture(Window* window);
  void Forget(const Window& window);
  bool IsMouseHeld() const { return capture_ != nullptr && buttonDown_; }
  void UpdateScreen();
  void PaintDoubleBuffered(const Rect& area);
  void UpdateFrame();
  void UpdateCursor();

  Size templateSize_;
  Size minimumSize_;
  bool resizable_;
  bool closable_ = true;
  bool modal_ = false;
  std::optional<DialogResult> result_;
  bool windowGone_ = false;

  std::shared_ptr<EventLoop> loop_;
  std::unique_ptr<Surface> surface_;
  Frame shownFrame_;
  Cursor shownCursor_;
  Rect invalidArea_;

  Window* focus_ = nullptr;
  Window* capture_ = nullptr;
  Button* defaultButton_ = nullptr;
  Point mousePosition_;
  bool buttonDown_ = false;
};

}  // namespace kov::pat::ui
