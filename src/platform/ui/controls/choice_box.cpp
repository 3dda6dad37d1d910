#include "platform/ui/controls/choice_box.h"

#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kArrowWidth = 9;  // pixels at the top of the arrow, which is as high as half that
constexpr int kArrowMargin = 6;

}  // namespace

void ChoiceBox::SetChoices(std::vector<std::wstring> choices) {
  choices_ = std::move(choices);
  items_.clear();
  for (size_t choice = 0; choice < choices_.size(); ++choice) {
    items_.push_back({choices_[choice], static_cast<int>(choice)});
  }
  choice_ = 0;
  menu_.onCommand = [this](int command) { Choose(static_cast<size_t>(command)); };
  Invalidate();
}

void ChoiceBox::OnPaint(Painter& painter) {
  painter.Fill(ClientRect(), theme::kRaised);
  painter.Outline(ClientRect(), HasFocus() ? theme::kAccent : theme::kBorder);
  const int arrowLeft = ClientSize().width - kArrowMargin - kArrowWidth;
  if (choice_ < choices_.size()) {
    painter.Text({2, 1, arrowLeft - 2, ClientSize().height - 1}, choices_[choice_], theme::kText);
  }
  const int top = (ClientSize().height - kArrowWidth / 2) / 2;
  for (int row = 0; row <= kArrowWidth / 2; ++row) {
    painter.Fill({arrowLeft + row, top + row, arrowLeft + kArrowWidth - row, top + row + 1}, theme::kText);
  }
}

// Opens on the release, which could otherwise choose the item that a menu pushed up from the dialog's edge puts
// under the pointer.
bool ChoiceBox::OnMouseUp(const MouseEvent& event) {
  if (event.button == MouseButton::kLeft && ClientRect().Contains(event.position)) OpenMenu();
  return true;
}

bool ChoiceBox::OnKeyDown(const KeyEvent& event) {
  if (event == KeyEvent::Of(L' ')) {
    OpenMenu();
  } else if (event.key == Key::kDown && choice_ + 1 < choices_.size()) {
    Choose(choice_ + 1);
  } else if (event.key == Key::kUp && choice_ > 0) {
    Choose(choice_ - 1);
  } else {
    return event.key == Key::kDown || event.key == Key::kUp;
  }
  return true;
}

void ChoiceBox::OpenMenu() {
  if (!items_.empty()) menu_.Open(*this, {0, ClientSize().height}, items_);
}

void ChoiceBox::Choose(size_t choice) {
  if (choice == choice_ || choice >= choices_.size()) return;
  choice_ = choice;
  Invalidate();
  if (onChange) onChange(choice);
}

}  // namespace kov::pat::ui
