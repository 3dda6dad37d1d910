#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/popup_menu.h"
#include "platform/ui/window.h"

namespace kov::pat::ui {

// Shows one of a few texts. A click or Space opens a menu of all of them; Up and Down step through them.
class ChoiceBox : public Window {
 public:
  // After the user has chosen another text.
  std::function<void(size_t choice)> onChange;

  // Chooses the first.
  void SetChoices(std::vector<std::wstring> choices);
  const std::vector<std::wstring>& Choices() const { return choices_; }
  size_t Choice() const { return choice_; }

 protected:
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent&) override { return true; }
  bool OnMouseUp(const MouseEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool TakesFocus() const override { return true; }

 private:
  void OpenMenu();
  void Choose(size_t choice);

  std::vector<std::wstring> choices_;
  std::vector<MenuItem> items_;
  size_t choice_ = 0;
  PopupMenu menu_;
};

}  // namespace kov::pat::ui
