#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "support/desktop/scripted_backend.h"

namespace kov::pat::ui {

std::ostream& operator<<(std::ostream& out, const Rect& rect);
std::ostream& operator<<(std::ostream& out, Size size);

}  // namespace kov::pat::ui

namespace kov::test {

using Texts = std::vector<std::wstring>;

// Stands in for the real desktop while it lives, and plays the user. Characters are 6 x 13 pixels.
//
// Every action has been handled and painted when it returns. A modeless dialog is worked directly; for a modal one,
// queue steps with Then before the call that opens it. An action that opens a further modal dialog returns when the
// following steps have closed that one. The test fails if a dialog outlasts the steps, or a step the dialogs.
class ScriptedDesktop {
 public:
  ScriptedDesktop();
  ~ScriptedDesktop();

  ScriptedBackend& Backend() const { return *backend_; }

  void Then(std::function<void()> step);
  // Holds the script back until a condition holds. It is looked at again after every task or wake-up of the mailbox.
  void ThenWaitUntil(std::function<bool()> condition);

  // The dialog that was opened last.
  ui::Dialog& Top() const;
  // The first window of a type in the top dialog, among those with this text if one is given. Throws if there is none.
  template <typename T = ui::Window>
  T& Find(std::wstring_view text = {}) const {
    for (ui::Window* window : WindowsOfTop()) {
      auto* typed = dynamic_cast<T*>(window);
      if (typed != nullptr && (text.empty() || window->Text() == text)) return *typed;
    }
    throw std::runtime_error("no such window");
  }

  // Points are in the coordinates of `window`, but the event goes to whatever is there.
  void MouseDown(const ui::Window& window, ui::Point at, ui::Modifiers modifiers = {});
  void MouseMove(const ui::Window& window, ui::Point to);
  void MouseUp(const ui::Window& window, ui::Point at);
  void Click(const ui::Window& window, ui::Point at, ui::Modifiers modifiers = {});
  void Click(const ui::Window& window) { Click(window, window.ClientRect().Centre()); }
  void ClickButton(std::wstring_view text) { Click(Find(text)); }
  void DoubleClick(const ui::Window& window, ui::Point at);
  void RightClick(const ui::Window& window, ui::Point at);
  void Drag(const ui::Window& window, ui::Point from, ui::Point to, ui::Modifiers modifiers = {});
  void Wheel(const ui::Window& window, int steps);
  // Lets time pass with the button down.
  void Hold(int ticks);

  // These go to the top dialog.
  void Press(ui::Key key, ui::Modifiers modifiers = {}) { PressKey(ui::KeyEvent::Of(key, modifiers)); }
  void Press(wchar_t character, ui::Modifiers modifiers = {}) { PressKey(ui::KeyEvent::Of(character, modifiers)); }
  void Type(std::wstring_view text);
  void Resize(ui::Size size, ui::SizingEdge edge = ui::SizingEdge::kUnknown,
              ui::SizeType type = ui::SizeType::kRestored);
  void ClickCloseBox();
  // As another program may do to any dialog's window.
  void DestroyWindow(const ui::Window& dialog);
  void Deactivate();

  // What is on the screen, after a repaint.
  const ScriptedSurface& SurfaceOf(const ui::Window& window) const;
  ui::Colour PixelAt(const ui::Window& window, ui::Point at) const;
  Texts TextsIn(const ui::Window& window, const ui::Rect& area) const;
  Texts TextsIn(const ui::Window& window) const { return TextsIn(window, window.ClientRect()); }

 private:
  std::vector<ui::Window*> WindowsOfTop() const;
  ScriptedSurface* FindSurface(const ui::Window& window) const;
  void PressKey(const ui::KeyEvent& key);
  void PostMouse(const ui::Window& window, ui::EventType type, ui::MouseEvent mouse);
  void Deliver(const ui::Window& window, ui::Event event);

  std::shared_ptr<ScriptedBackend> backend_ = std::make_shared<ScriptedBackend>();
};

}  // namespace kov::test
