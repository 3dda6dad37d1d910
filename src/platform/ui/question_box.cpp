#include "platform/ui/question_box.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static_text.h"
#include "platform/ui/dialog.h"

namespace kov::pat::ui {
namespace {

constexpr Size kBoxSize{220, 70};
constexpr Rect kQuestionBounds = Rect::At(7, 7, 206, 36);
constexpr ControlTemplate kYes{.text = L"Yes", .bounds = Rect::At(58, 49, 50, 14)};
constexpr ControlTemplate kNo{.text = L"No", .bounds = Rect::At(112, 49, 50, 14)};

class QuestionBox final : public Dialog {
 public:
  QuestionBox(std::wstring_view title, std::wstring_view question) : Dialog({title, kBoxSize}) {
    question_.SetText(question);
    yes_.onClick = [this] { OnOK(); };
    no_.onClick = [this] { OnCancel(); };
  }

 private:
  void OnCreate() override {
    question_.Attach(*this, Measure().FromDialogUnits(kQuestionBounds));
    yes_.Attach(*this, kYes);
    no_.Attach(*this, kNo);
    SetDefaultButton(no_);
    no_.SetFocus();
  }

  // Without a window manager, nothing else sets the box off from the dialog behind it.
  void OnPaintOverChildren(Painter& painter) override { painter.Outline(ClientRect(), theme::kBorder); }

  StaticText question_{{.wrapped = true}};
  Button yes_;
  Button no_;
};

}  // namespace

bool AskYesOrNo(std::wstring_view title, std::wstring_view question) {
  return QuestionBox(title, question).RunModal() == DialogResult::kOk;
}

}  // namespace kov::pat::ui
