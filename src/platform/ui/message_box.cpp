#include "platform/ui/message_box.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static_text.h"
#include "platform/ui/dialog.h"

namespace kov::pat::ui {
namespace {

constexpr Size kBoxSize{220, 70};
constexpr Rect kTextBounds = Rect::At(7, 7, 206, 36);
constexpr ControlTemplate kYesButton{.text = L"Yes", .bounds = Rect::At(58, 49, 50, 14)};
constexpr ControlTemplate kNoButton{.text = L"No", .bounds = Rect::At(112, 49, 50, 14)};
constexpr ControlTemplate kOkButton{.text = L"OK", .bounds = Rect::At(85, 49, 50, 14)};

enum class Answers { kYesOrNo, kOk };

class MessageBox final : public Dialog {
 public:
  MessageBox(std::wstring_view title, std::wstring_view text, Answers answers)
      : Dialog({title, kBoxSize}), answers_(answers) {
    text_.SetText(text);
    yes_.onClick = [this] { OnOK(); };
    no_.onClick = [this] { OnCancel(); };
  }

 private:
  void OnCreate() override {
    text_.Attach(*this, Measure().FromDialogUnits(kTextBounds));
    if (answers_ == Answers::kOk) {
      yes_.Attach(*this, kOkButton);
      SetDefaultButton(yes_);
      return yes_.SetFocus();
    }
    yes_.Attach(*this, kYesButton);
    no_.Attach(*this, kNoButton);
    SetDefaultButton(no_);
    no_.SetFocus();
  }

  // Without a window manager, nothing else sets the box off from the dialog behind it.
  void OnPaintOverChildren(Painter& painter) override { painter.Outline(ClientRect(), theme::kBorder); }

  Answers answers_;
  StaticText text_{{.wrapped = true}};
  Button yes_;  // or OK
  Button no_;
};

}  // namespace

bool AskYesOrNo(std::wstring_view title, std::wstring_view question) {
  return MessageBox(title, question, Answers::kYesOrNo).RunModal() == DialogResult::kOk;
}

void ShowMessage(std::wstring_view title, std::wstring_view message) {
  MessageBox(title, message, Answers::kOk).RunModal();
}

}  // namespace kov::pat::ui
