#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace kov::pat::ui {

// A strip of equally wide tabs above a framed page. The owner puts windows over the page and switches them.
class Tabs : public Window {
 public:
  std::function<void()> onSelectionChange;

  // The first tab is selected when it is added.
  void AddTab(std::wstring title);
  const std::vector<std::wstring>& Titles() const { return titles_; }
  int Selection() const { return selection_; }
  void SetSelection(int tab);
  // Selects as the user does: a change calls onSelectionChange.
  void Choose(int tab);
  Rect TabRect(int tab) const;

 protected:
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool TakesFocus() const override { return true; }

 private:
  int Count() const { return static_cast<int>(titles_.size()); }

  std::vector<std::wstring> titles_;
  int selection_ = 0;
};

}  // namespace kov::pat::ui
