#pragma once

#include <functional>

#include "platform/ui/window.h"

namespace kov::pat::ui {

// A push button that shows its text, on several lines if need be, or an icon.
class Button : public Window {
 public:
  std::function<void()> onClick;

  // The icon must outlive the button.
  void SetIcon(const Icon& icon);
  // Calls onClick, unless the button is disabled or hidden.
  void Press();

 protected:
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnMouseMove(const MouseEvent& event) override;
  bool OnMouseUp(const MouseEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  void OnCaptureLost() override { SetSunken(false); }
  bool TakesFocus() const override { return true; }

 private:
  void SetSunken(bool sunken);

  const Icon* icon_ = nullptr;
  bool sunken_ = false;
};

}  // namespace kov::pat::ui
