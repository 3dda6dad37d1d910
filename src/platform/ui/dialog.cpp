/*
 * Opens a top-level window on the thread's event loop, routes events to its child windows and
 * paints them through one back buffer. The loop calls Handle for an event and UpdateScreen once
 * the waiting ones are done. Setters mostly just change fields, and UpdateScreen then sends the
 * surface what differs from shownFrame_ and shownCursor_. Keys start at the focused window and
 * mouse events at the one with the capture or under the pointer; both climb through the parents
 * until a window takes them.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <utility>

#include "host/host_api.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/theme.h"

namespace kov::pat::ui {

Dialog::Dialog(const DialogTemplate& layout) : templateSize_(layout.size), resizable_(layout.resizable) {
  text_ = layout.caption;
}

// The derived part is gone by now, so an OnDestroy called from here does not reach a derived
// class's override.
Dialog::~Dialog() { Destroy(); }

DialogResult Dialog::RunModal() {
  if (!IsOpen() && !Create()) return DialogResult::kNotShown;
  modal_ = true;
  SetVisible(true);
  // Keeps the loop alive while it runs, even if a handler calls Destroy, which lets go of loop_.
  const std::shared_ptr<EventLoop> loop = loop_;
  loop->RunUntil([this] { return result_.has_value() || !IsOpen(); });
  Destroy();
  return result_.value_or(DialogResult::kCancel);
}

// A dialog whose window has gone stays cancelled, even if a question that it asked is answered afterwards.
void Dialog::EndDialog(DialogResult result) {
  result_ = windowGone_ ? DialogResult::kCancel : result;
  SetVisible(false);
}

bool Dialog::Create() {
  Destroy();
  loop_ = EventLoop::Open();
  if (!loop_) return false;
  surface_ = loop_->Add(*this);
  // Cleared before the hooks run, so that a result set by EndDialog in OnInitDialog lasts and
  // RunModal returns without waiting for an event.
  result_.reset();
  windowGone_ = false;
  visible_ = false;
  bounds_ = Rect::At({}, Measure().FromDialogUnits(templateSize_));
  OnCreate();
  OnSize(SizeType::kRestored, ClientSize());
  OnInitDialog();
  // Leaves alone a focus that the hooks have already set.
  if (focus_ == nullptr) FocusNextTabStop(false);
  return true;
}

void Dialog::Destroy() {
  if (!IsOpen()) return;
  OnDestroy();
  DetachChildren();
  Forget(*this);
  // The loop finds dialogs by their surface, so this one leaves the list before its surface goes.
  // loop_ comes last, since letting go of it may end the loop.
  loop_->Remove(*this);
  surface_.reset();
  loop_.reset();
  // A reopened dialog gets a new surface, which must be sent its frame and cursor afresh.
  shownFrame_ = {};
  shownCursor_ = {};
  modal_ = false;
}

void Dialog::ResizeByUser(Size size, SizingEdge edge, SizeType type) {
  // Minimizing leaves bounds_ as they were, though OnSize still hears of it. Otherwise each side
  // is raised on its own: with a minimum of 340 by 222, a drag to 300 by 400 gives 340 by 400.
  if (type != SizeType::kMinimized) {
    const Size minimum = MinimumSize();
    size = {std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
    bounds_ = Rect::At({}, size);
    Invalidate();
  }
  if (edge != SizingEdge::kUnknown) OnSizing(edge);
  OnSize(type, size);
}

void Dialog::SetDefaultButton(Button& button) {
  defaultButton_ = &button;
  Invalidate();
}

void Dialog::Bell() {
  if (IsOpen()) loop_->Desktop().Bell();
}

bool Dialog::SetClipboardText(std::wstring_view text) {
  return IsOpen() && loop_->Desktop().SetClipboardText(EncodeUtf8(text));
}

std::optional<std::wstring> Dialog::ClipboardText() const {
  if (!IsOpen()) return std::nullopt;
  const std::optional<std::string> text = loop_->Desktop().ClipboardText();
  return text ? DecodeUtf8(*text) : std::nullopt;
}

void Dialog::OnPaint(Painter& painter) { painter.Fill(ClientRect(), theme::kFace); }

// RouteKey climbs to the dialog last, so a focused control has the first say on Tab, Enter and
// Escape.
bool Dialog::OnKeyDown(const KeyEvent& event) {
  if (event.key == Key::kTab) {
    FocusNextTabStop(event.modifiers.shift);
  } else if (event.key == Key::kEscape) {
    OnCancel();
  } else if (event.key == Key::kEnter && defaultButton_ != nullptr) {
    defaultButton_->Press();
  } else if (event.key == Key::kEnter) {
    OnOK();
  } else {
    return false;
  }
  return true;
}

void Dialog::Handle(const Event& event) {
  if (event.type == EventType::kExposed) {
    Invalidate();
  } else if (event.type == EventType::kWindowGone) {
    windowGone_ = true;
    EndDialog(DialogResult::kCancel);  // nobody could end it any more
  } else if (event.type == EventType::kResized) {
    ResizeByUser(event.size, event.edge, event.sizeType);
    shownFrame_.size = ClientSize();  // the desktop's word is final: do not ask it for another size
  } else if (visible_) {
    HandleInput(event);
  }
}

void Dialog::HandleInput(const Event& event) {
  switch (event.type) {
    case EventType::kCloseRequested:
      return OnClose();
    case EventType::kDeactivated:
      // The release may never arrive here, so the button counts as up and the ticks for a held
      // mouse stop.
      buttonDown_ = false;
      return MoveCapture(nullptr);
    case EventType::kTick:
      // capture_ is not null here: Dispatch sends a tick only to a dialog whose IsMouseHeld is
      // true.
      return capture_->OnMouseHeld();
    case EventType::kKeyDown:
      return RouteKey(event.key);
    case EventType::kMouseDown:
      buttonDown_ = true;
      // Set before RouteMouse does it, because FocusClickedWindow already looks for the window
      // under this position.
      mousePosition_ = event.mouse.position;
      FocusClickedWindow();
      return RouteMouse(&Window::OnMouseDown, event.mouse);
    case EventType::kMouseUp:
      buttonDown_ = false;
      return RouteMouse(&Window::OnMouseUp, event.mouse);
    case EventType::kMouseMove:
      return RouteMouse(&Window::OnMouseMove, event.mouse);
    case EventType::kMouseWheel:
      return RouteMouse(&Window::OnMouseWheel, event.mouse);
    default:
      return;
  }
}

void Dialog::RouteMouse(MouseHandler handler, const MouseEvent& event) {
  mousePosition_ = event.position;
  for (Window* window = &MouseTarget(); window != nullptr; window = window->parent_) {
    MouseEvent local = event;
    local.position = window->FromRoot(event.position);
    // After false the loop reads parent_, so a handler that destroys its own window must return
    // true.
    if ((window->*handler)(local)) return;
  }
}

void Dialog::RouteKey(const KeyEvent& event) {
  Window* window = focus_ != nullptr ? focus_ : this;
  while (window != nullptr && !window->OnKeyDown(event)) window = window->parent_;
}

Window& Dialog::MouseTarget() { return capture_ != nullptr ? *capture_ : InputTargetAt(mousePosition_); }

void Dialog::FocusClickedWindow() {
  Window* window = &MouseTarget();
  while (window != nullptr && !window->TakesFocus()) window = window->parent_;
  // A click where no window up to the dialog takes the focus leaves it where it was.
  if (window != nullptr) MoveFocus(window);
}

void Dialog::FocusNextTabStop(bool backwards) {
  std::vector<Window*> stops;
  CollectTabStops(stops);
  if (stops.empty()) return;
  if (backwards) std::ranges::reverse(stops);
  // With stops A, B and C and the focus on C, the search ends past the last stop and wraps to A;
  // backwards, from A, it wraps to C. Without a focus it also lands on the first stop in that
  // direction.
  auto next = std::ranges::find(stops, focus_);
  if (next != stops.end()) ++next;
  MoveFocus(next == stops.end() ? stops.front() : *next);
}

void Dialog::MoveFocus(Window* window) {
  // Changed before any callback, so OnKillFocus already sees the new focus.
  Window* previous = std::exchange(focus_, window);
  if (previous == window) return;
  if (window != nullptr) window->Invalidate();
  if (previous == nullptr) return;
  previous->Invalidate();
  previous->OnKillFocus();
}

void Dialog::MoveCapture(Window* window) {
  Window* previous = std::exchange(capture_, window);
  // Taking the capture again is no loss, so the holder hears nothing.
  if (previous != nullptr && previous != window) previous->OnCaptureLost();
}

void Dialog::Forget(const Window& window) {
  // Calls neither OnKillFocus nor OnCaptureLost, unlike MoveFocus and MoveCapture.
  if (focus_ == &window) focus_ = nullptr;
  if (capture_ == &window) capture_ = nullptr;
  if (defaultButton_ == &window) defaultButton_ = nullptr;
}

void Dialog::UpdateScreen() {
  // Comes before the test of visible_, or the surface would never learn that the dialog was
  // hidden.
  UpdateFrame();
  if (!visible_) return;
  UpdateCursor();
  // Emptied before painting, so that an Invalidate during the paint counts for the next round.
  const Rect area = std::exchange(invalidArea_, {}).Intersection(ClientRect());
  if (!area.IsEmpty()) PaintDoubleBuffered(area);
}

// The screen never shows a separate erase step: every window paints its background and itself into the back buffer,
// and the area goes to the screen in one step.
void Dialog::PaintDoubleBuffered(const Rect& area) {
  Painter painter(surface_->BackBuffer(ClientSize()), Measure(), area);
  ForwardToDefaultProc(painter);
  surface_->Present(area);
}

void Dialog::UpdateFrame() {
  Frame frame{text_, ClientSize(), MinimumSize(), resizable_, closable_, visible_};
  if (frame == shownFrame_) return;
  surface_->SetFrame(frame);
  shownFrame_ = std::move(frame);
}

void Dialog::UpdateCursor() {
  std::optional<Cursor> wanted;
  // The innermost window with an answer decides, and the default cursor stands in when none has
  // one.
  for (const Window* window = &MouseTarget(); window != nullptr && !wanted; window = window->parent_) {
    wanted = window->CursorAt(window->FromRoot(mousePosition_));
  }
  const Cursor cursor = wanted.value_or(Cursor{});
  if (cursor != std::exchange(shownCursor_, cursor)) surface_->SetCursor(cursor);
}

}  // namespace kov::pat::ui
