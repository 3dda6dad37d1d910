#include "platform/ui/controls/line_edit.h"

#include <algorithm>

#include "platform/ui/dialog.h"
#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kPadding = 4;
constexpr size_t kCharactersPerStep = 256;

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

int64_t LineEdit::OffsetOf(size_t position) const {
  return Measure().TextWidth(std::wstring_view(Text()).substr(0, position));
}

// The last place whose caret lies at or before the offset, looked for from `from` on. Offsets only grow along the
// text, so it is measured in steps up to the step that reaches beyond the offset, and that step is halved: finding a
// place costs about one measurement of the text before it, where one for each character would be far too many.
LineEdit::Place LineEdit::LastPlaceUpTo(int64_t offset, Place from) const {
  std::wstring_view text = std::wstring_view(Text()).substr(from.position);
  size_t step = 0;
  for (; !text.empty(); text.remove_prefix(step)) {
    step = std::min(kCharactersPerStep, text.size());
    const int64_t width = Measure().TextWidth(text.substr(0, step));
    if (from.offset + width > offset) break;
    from = {from.position + step, from.offset + width};
  }
  size_t fitting = 0;
  int64_t fittingWidth = 0;
  for (size_t tooMany = std::min(step, text.size()); tooMany - fitting > 1;) {
    const size_t middle = (fitting + tooMany) / 2;
    const int64_t width = Measure().TextWidth(text.substr(0, middle));
    if (from.offset + width <= offset) {
      fitting = middle;
      fittingWidth = width;
    } else {
      tooMany = middle;
    }
  }
  return {from.position + fitting, from.offset + fittingWidth};
}

// The position whose caret lies nearest to the point.
size_t LineEdit::PositionAt(Point point) const {
  const int64_t offset = point.x - TextBox().left + scroll_;
  const Place before = LastPlaceUpTo(offset, {});
  if (before.position == Text().size()) return before.position;
  const int64_t next = OffsetOf(before.position + 1);
  return next - offset < offset - before.offset ? before.position + 1 : before.position;
}

// An offset in the text as an x in the text box. What lies far outside is drawn just outside.
int LineEdit::InTextBox(int64_t offset) const {
  constexpr int64_t kFarOutside = int64_t{1} << 24;
  return static_cast<int>(std::clamp(offset - scroll_, -kFarOutside, kFarOutside));
}

void LineEdit::OnPaint(Painter& painter) {
  painter.Fill(ClientRect(), theme::kPaper);
  painter.Outline(ClientRect(), HasFocus() ? theme::kAccent : theme::kBorder);

  Painter inside = painter.Within(TextBox());
  const int height = TextBox().Height();
  const int caretX = InTextBox(OffsetOf(caret_));
  const int anchorX = InTextBox(OffsetOf(anchor_));
  if (HasFocus()) inside.Fill({std::min(caretX, anchorX), 0, std::max(caretX, anchorX), height}, theme::kPressed);
  // Only the characters that reach into the box are drawn, so that no coordinate outgrows an int.
  const Place first = LastPlaceUpTo(scroll_, {});
  const size_t beyond = std::min(LastPlaceUpTo(scroll_ + TextBox().Width(), first).position + 1, Text().size());
  const std::wstring_view shown = std::wstring_view(Text()).substr(first.position, beyond - first.position);
  inside.Text(Rect::At(InTextBox(first.offset), 0, Measure().LayoutWidth(shown), height), shown, theme::kText);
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
  const int64_t offset = OffsetOf(caret_);
  const int64_t room = std::max(TextBox().Width() - 1, 0);
  const int64_t limit = std::max(OffsetOf(Text().size()) - room, int64_t{0});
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
