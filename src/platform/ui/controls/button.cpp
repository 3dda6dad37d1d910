#include "platform/ui/controls/button.h"

#include "platform/ui/dialog.h"
#include "platform/ui/theme.h"

namespace kov::pat::ui {

void Button::SetIcon(const Icon& icon) {
  icon_ = &icon;
  Invalidate();
}

void Button::Press() {
  if (IsEnabled() && IsVisible() && onClick) onClick();
}

void Button::OnPaint(Painter& painter) {
  const Rect area = ClientRect();
  const bool accented = IsEnabled() && (HasFocus() || Root()->DefaultButton() == this);
  painter.Fill(area, sunken_ ? theme::kPressed : IsEnabled() ? theme::kRaised : theme::kFace);
  painter.Outline(area, accented ? theme::kAccent : theme::kBorder);
  if (HasFocus()) painter.Outline(area.Shrunk(1, 1), theme::kAccent);

  const Colour ink = IsEnabled() ? theme::kText : theme::kDisabledText;
  if (icon_ != nullptr) {
    painter.DrawIcon(area.Shrunk(2, 2), *icon_, ink);
  } else {
    painter.WrappedText(area.Shrunk(2, 0), Text(), ink);
  }
}

bool Button::OnMouseDown(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft) return false;
  CaptureMouse();
  SetSunken(true);
  return true;
}

bool Button::OnMouseMove(const MouseEvent& event) {
  if (!HasCapture()) return false;
  SetSunken(ClientRect().Contains(event.position));
  return true;
}

bool Button::OnMouseUp(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft || !HasCapture()) return false;
  ReleaseMouse();
  SetSunken(false);
  if (ClientRect().Contains(event.position)) Press();
  return true;
}

bool Button::OnKeyDown(const KeyEvent& event) {
  if (event.key != Key::kEnter && event != KeyEvent::Of(L' ')) return false;
  Press();
  return true;
}

void Button::SetSunken(bool sunken) {
  sunken_ = sunken;
  Invalidate();
}

}  // namespace kov::pat::ui
