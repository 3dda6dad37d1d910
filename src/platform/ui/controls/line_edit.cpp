#include "platform/ui/controls/line_edit.h"

#include "platform/ui/dialog.h"
#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kPadding = 4;

enum EditCommand { kCut = 1, kCopy, kPaste };
constexpr Accelerator kEditKeys[] = {
    {KeyEvent::Of(L'x', kControl), kCut},   {KeyEvent::Of(Key::kDelete, kShift), kCut},
    {KeyEvent::Of(L'c', kControl), kCopy},  {KeyEvent::Of(Key::kInsert, kControl), kCopy},
    {KeyEvent::Of(L'v', kControl), kPaste}, {KeyEvent::Of(Key::kInsert, kShift), kPaste},
};

}  // namespace

void LineEdit::Reset(std::wstring_view text) {
  scroll_ = 0;
  ChangeText(text);
  MoveCaret(text.size(), false);
}

void LineEdit::ChangeText(std::wstring_view text) {
  if (text == Text()) return;
  SetText(text);
  if (onChange) onChange();
}

Rect LineEdit::TextBox() const { return ClientRect().Shrunk(kPadding, kPadding - 1); }

int LineEdit::OffsetOf(size_t position) const {
  return Measure().TextWidth(std::wstring_view(Text()).substr(0, position));
}

// The first position whose caret lies nearer to the point than the next one does. Offsets only grow along the text,
// so a halving search finds it with a few measurements, where a long text would make one for each character too many.
size_t LineEdit::PositionAt(Point point) const {
  const int offset = point.x - TextBox().left + scroll_;
  size_t first = 0;
  for (size_t beyond = Text().size(); first < beyond;) {
    const size_t middle = first + (beyond - first) / 2;
    if ((OffsetOf(middle) + OffsetOf(middle + 1)) / 2 < offset) {
      first = middle + 1;
    } else {
      beyond = middle;
    }
  }
  return first;
}

void LineEdit::OnPaint(Painter& painter) {
  painter.Fill(ClientRect(), theme::kPaper);
  painter.Outline(ClientRect(), HasFocus() ? theme::kAccent : theme::kBorder);

  Painter inside = painter.Within(TextBox());
  const int height = TextBox().Height();
  const int caretX = OffsetOf(caret_) - scroll_;
  const int anchorX = OffsetOf(anchor_) - scroll_;
  if (HasFocus()) inside.Fill({std::min(caretX, anchorX), 0, std::max(caretX, anchorX), height}, theme::kPressed);
  inside.Text(Rect::At(-scroll_, 0, OffsetOf(Text().size()), height), Text(), theme::kText);
  if (HasFocus()) inside.Fill(Rect::At(caretX, 0, 1, height), theme::kText);
}

bool LineEdit::OnMouseDown(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft) return false;
  if (event.doubleClick) {
    SelectAll();
  } else {
    MoveCaret(PositionAt(event.position), event.modifiers.shift);
    CaptureMouse();
  }
  return true;
}

bool LineEdit::OnMouseMove(const MouseEvent& event) {
  if (HasCapture()) MoveCaret(PositionAt(event.position), true);
  return true;
}

bool LineEdit::OnMouseUp(const MouseEvent& /*event*/) {
  ReleaseMouse();
  return true;
}

bool LineEdit::OnKeyDown(const KeyEvent& event) {
  switch (TranslateAccelerator(kEditKeys, event).value_or(0)) {
    case kCut:
      Cut();
      return true;
    case kCopy:
      Copy();
      return true;
    case kPaste:
      Paste();
      return true;
    default:
      break;
  }
  const bool extend = event.modifiers.shift;
  switch (event.key) {
    case Key::kCharacter:
      return Type(event);
    case Key::kLeft:
      MoveCaret(Previous(), extend);
      return true;
    case Key::kRight:
      MoveCaret(caret_ + 1, extend);
      return true;
    case Key::kHome:
      MoveCaret(0, extend);
      return true;
    case Key::kEnd:
      MoveCaret(Text().size(), extend);
      return true;
    case Key::kBackspace:
      EraseSelectionOrTo(Previous());
      return true;
    case Key::kDelete:
      EraseSelectionOrTo(caret_ + 1);
      return true;
    default:
      return false;
  }
}

bool LineEdit::Type(const KeyEvent& event) {
  if (event == KeyEvent::Of(L'a', kControl)) {
    SelectAll();
    return true;
  }
  if (event.modifiers.control) return false;
  ReplaceSelection({&event.character, 1});
  return true;
}

void LineEdit::MoveCaret(size_t position, bool extendSelection) {
  caret_ = std::min(position, Text().size());
  if (!extendSelection) anchor_ = caret_;
  const int offset = OffsetOf(caret_);
  const int room = std::max(TextBox().Width() - 1, 0);
  const int limit = std::max(OffsetOf(Text().size()) - room, 0);
  scroll_ = std::min(std::clamp(scroll_, offset - room, offset), limit);
  Invalidate();
}

void LineEdit::SelectAll() {
  MoveCaret(0, false);
  MoveCaret(Text().size(), true);
}

void LineEdit::ReplaceSelection(std::wstring_view text) {
  const size_t start = std::min({caret_, anchor_, Text().size()});
  const size_t selected = std::max(caret_, anchor_) - start;
  const size_t kept = Text().size() - selected;
  text = text.substr(0, kept < longestText ? longestText - kept : 0);
  ChangeText(std::wstring(Text()).replace(start, selected, text));
  MoveCaret(start + text.size(), false);
}

void LineEdit::EraseSelectionOrTo(size_t position) {
  if (caret_ == anchor_) MoveCaret(position, true);
  ReplaceSelection({});
}

std::wstring LineEdit::SelectedText() const {
  const size_t start = std::min({caret_, anchor_, Text().size()});
  return Text().substr(start, std::max(caret_, anchor_) - start);
}

// The text stays when the clipboard cannot take it.
void LineEdit::Cut() {
  if (Copy()) ReplaceSelection({});
}

// With nothing selected, the clipboard keeps what it has.
bool LineEdit::Copy() const {
  Dialog* dialog = Root();
  return dialog != nullptr && caret_ != anchor_ && dialog->SetClipboardText(SelectedText());
}

void LineEdit::Paste() {
  const Dialog* dialog = Root();
  const std::optional<std::wstring> text = dialog != nullptr ? dialog->ClipboardText() : std::nullopt;
  if (!text) return;
  ReplaceSelection(std::wstring_view(*text).substr(0, text->find_first_of(L"\r\n")));
}

}  // namespace kov::pat::ui
