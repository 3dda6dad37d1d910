#include "platform/ui/controls/line_edit.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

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

// Code points that belong to the one before: the combining marks of the scripts in common use, the joiners, variation
// selectors and skin tones. A cut between one of these and what it belongs to would change the character.
constexpr std::pair<wchar_t, wchar_t> kAttachedCodePoints[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},   {0x05C1, 0x05C2},   {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0903}, {0x093A, 0x093C},   {0x093E, 0x094F},   {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0981, 0x0983}, {0x09BC, 0x09BC}, {0x09BE, 0x09CD},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200D},   {0x20D0, 0x20FF},   {0x302A, 0x302F},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};
constexpr wchar_t kZeroWidthJoiner = 0x200D;

bool IsAttached(wchar_t character) {
  return std::ranges::any_of(kAttachedCodePoints,
                             [&](const auto& range) { return character >= range.first && character <= range.second; });
}

// A flag is a pair of regional indicators, paired off from the first of a row.
constexpr wchar_t kFirstRegionalIndicator = 0x1F1E6;
constexpr wchar_t kLastRegionalIndicator = 0x1F1FF;

bool IsRegionalIndicator(wchar_t character) {
  return character >= kFirstRegionalIndicator && character <= kLastRegionalIndicator;
}

// The regional indicators that stand just before `cut`.
size_t IndicatorsBefore(std::wstring_view text, size_t cut) {
  size_t before = 0;
  while (before < cut && IsRegionalIndicator(text[cut - before - 1])) ++before;
  return before;
}

// A Hangul syllable may be written as conjoining jamo: leading consonants, then vowels, then trailing consonants, each
// part optional after the first. A precomposed syllable of the first two parts may take further vowels and trailing
// consonants; one of all three, further trailing consonants.
enum class JamoPart { kNone, kLeading, kVowel, kTrailing, kLeadingAndVowel, kWholeSyllable };

JamoPart JamoPartOf(wchar_t character) {
  constexpr wchar_t kFirstSyllable = 0xAC00;
  constexpr wchar_t kLastSyllable = 0xD7A3;
  constexpr wchar_t kSyllablesPerLeadingAndVowel = 28;
  if ((character >= 0x1100 && character <= 0x115F) || (character >= 0xA960 && character <= 0xA97C)) {
    return JamoPart::kLeading;
  }
  if ((character >= 0x1160 && character <= 0x11A7) || (character >= 0xD7B0 && character <= 0xD7C6)) {
    return JamoPart::kVowel;
  }
  if ((character >= 0x11A8 && character <= 0x11FF) || (character >= 0xD7CB && character <= 0xD7FB)) {
    return JamoPart::kTrailing;
  }
  if (character >= kFirstSyllable && character <= kLastSyllable) {
    const bool hasNoTrailing = (character - kFirstSyllable) % kSyllablesPerLeadingAndVowel == 0;
    return hasNoTrailing ? JamoPart::kLeadingAndVowel : JamoPart::kWholeSyllable;
  }
  return JamoPart::kNone;
}

bool SplitsASyllable(wchar_t before, wchar_t after) {
  const JamoPart first = JamoPartOf(before);
  const JamoPart second = JamoPartOf(after);
  switch (first) {
    case JamoPart::kLeading:
      return second != JamoPart::kNone && second != JamoPart::kTrailing;
    case JamoPart::kVowel:
    case JamoPart::kLeadingAndVowel:
      return second == JamoPart::kVowel || second == JamoPart::kTrailing;
    case JamoPart::kTrailing:
    case JamoPart::kWholeSyllable:
      return second == JamoPart::kTrailing;
    default:
      return false;
  }
}

// Whether a cut before `cut` would change the character that the code point there belongs to, given the regional
// indicators that stand just before it.
bool SplitsACharacter(std::wstring_view text, size_t cut, size_t indicatorsBefore) {
  const bool splitsAFlag = indicatorsBefore % 2 == 1 && IsRegionalIndicator(text[cut]);
  return IsAttached(text[cut]) || text[cut - 1] == kZeroWidthJoiner || splitsAFlag ||
         SplitsASyllable(text[cut - 1], text[cut]);
}

bool SplitsACharacter(std::wstring_view text, size_t cut) {
  return SplitsACharacter(text, cut, IndicatorsBefore(text, cut));
}

// The longest start of `text`, of no more than `most` code points, that ends between whole characters.
size_t CutBetweenCharacters(std::wstring_view text, size_t most) {
  size_t cut = std::min(most, text.size());
  while (cut > 0 && cut < text.size() && SplitsACharacter(text, cut)) --cut;
  return cut;
}

}  // namespace

void LineEdit::Reset(std::wstring_view text) {
  const bool changed = text != Text();
  SetText(text);
  scroll_ = 0;
  caret_ = anchor_ = {};
  measuredWith_ = nullptr;
  if (changed && onChange) onChange();
  MoveCaret(Text().size(), false);
}

Rect LineEdit::TextBox() const { return ClientRect().Shrunk(kPadding, kPadding - 1); }

int64_t LineEdit::WidthBetween(size_t first, size_t beyond) const {
  return Measure().TextWidth(std::wstring_view(Text()).substr(first, beyond - first));
}

// The places kept hold for the metrics that measured them. Outside a dialog, and in another, they are measured again.
void LineEdit::MeasureAgainIfNeeded() const {
  if (measuredWith_ == &Measure()) return;
  measuredWith_ = &Measure();
  layout_.reset();
  if (Measure().NeedsLayout(Text())) layout_.emplace();
  MeasureWhole();
}

// The text's width and the offsets of the places kept, measured from the start of the text.
void LineEdit::MeasureWhole() const {
  if (layout_) *layout_ = Measure().LayOut(Text());
  textWidth_ = layout_ ? layout_->width : WidthBetween(0, Text().size());
  for (Place* place : {&caret_, &anchor_}) {
    place->position = std::min(place->position, Text().size());
    place->offset = layout_ ? layout_->CaretAt(place->position) : WidthBetween(0, place->position);
  }
}

bool LineEdit::IsStop(size_t position) const {
  return position == 0 || position >= Text().size() || !SplitsACharacter(Text(), position);
}

size_t LineEdit::PreviousStop(size_t position) const {
  if (position == 0) return 0;
  do {
    --position;
  } while (!IsStop(position));
  return position;
}

size_t LineEdit::NextStop(size_t position) const {
  if (position >= Text().size()) return Text().size();
  do {
    ++position;
  } while (!IsStop(position));
  return position;
}

// Measured from the nearest of the places whose offsets are known, since the width of a text is that of its parts.
int64_t LineEdit::OffsetOf(size_t position) const {
  MeasureAgainIfNeeded();
  if (layout_) return layout_->CaretAt(position);
  const Place known[] = {{}, caret_, anchor_, {Text().size(), textWidth_}};
  const auto distance = [&](const Place& place) {
    return place.position < position ? position - place.position : place.position - position;
  };
  const Place& from = *std::ranges::min_element(known, {}, distance);
  return from.position <= position ? from.offset + WidthBetween(from.position, position)
                                   : from.offset - WidthBetween(position, from.position);
}

// A place whose caret lies at or before the offset: the last of the places known there, or, where a place known
// beyond the offset lies nearer, one stepped back to from that.
LineEdit::Place LineEdit::PlaceNear(int64_t offset) const {
  MeasureAgainIfNeeded();
  const Place known[] = {caret_, anchor_, {Text().size(), textWidth_}};
  Place below{};
  for (const Place& place : known) {
    if (place.offset <= offset && place.offset >= below.offset) below = place;
  }
  for (Place place : known) {
    if (place.offset <= offset || place.offset - offset >= offset - below.offset) continue;
    while (place.offset > offset && place.position > 0) {
      const size_t step = std::min(kCharactersPerStep, place.position);
      place = {place.position - step, place.offset - WidthBetween(place.position - step, place.position)};
    }
    if (place.offset <= offset && place.offset >= below.offset) below = place;
  }
  return below;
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

// The stop whose caret lies nearest to the point. In a text laid out whole, carets need not grow along the text, so
// each stop is looked at, the regional indicators before it counted on the way.
size_t LineEdit::PositionAt(Point point) const {
  const int64_t offset = point.x - TextBox().left + scroll_;
  MeasureAgainIfNeeded();
  if (layout_) {
    const auto distance = [&](size_t position) { return std::abs(layout_->CaretAt(position) - offset); };
    size_t nearest = 0;
    size_t indicators = 0;
    for (size_t position = 1; position <= Text().size(); ++position) {
      indicators = IsRegionalIndicator(Text()[position - 1]) ? indicators + 1 : 0;
      const bool stop = position == Text().size() || !SplitsACharacter(Text(), position, indicators);
      if (stop && distance(position) < distance(nearest)) nearest = position;
    }
    return nearest;
  }
  const Place before = LastPlaceUpTo(offset, PlaceNear(offset));
  if (before.position == Text().size()) return before.position;
  const int64_t next = before.offset + WidthBetween(before.position, before.position + 1);
  const size_t nearest = next - offset < offset - before.offset ? before.position + 1 : before.position;
  return IsStop(nearest) ? nearest : PreviousStop(nearest);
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
  MeasureAgainIfNeeded();
  const int caretX = InTextBox(caret_.offset);
  if (layout_) {
    // A selection of text in both directions may be drawn in several stretches.
    const auto [first, beyond] = std::minmax(caret_.position, anchor_.position);
    for (const auto& [left, right] : layout_->Stretches(first, HasFocus() ? beyond : first)) {
      inside.Fill({InTextBox(left), 0, InTextBox(right), height}, theme::kPressed);
    }
    inside.Text(Rect::At(InTextBox(0), 0, Measure().LayoutWidth(Text()), height), Text(), theme::kText);
  } else {
    const int anchorX = InTextBox(anchor_.offset);
    if (HasFocus()) inside.Fill({std::min(caretX, anchorX), 0, std::max(caretX, anchorX), height}, theme::kPressed);
    // Only the characters that reach into the box are drawn, so that no coordinate outgrows an int.
    const Place first = LastPlaceUpTo(scroll_, PlaceNear(scroll_));
    const size_t beyond = std::min(LastPlaceUpTo(scroll_ + TextBox().Width(), first).position + 1, Text().size());
    const std::wstring_view shown = std::wstring_view(Text()).substr(first.position, beyond - first.position);
    inside.Text(Rect::At(InTextBox(first.offset), 0, Measure().LayoutWidth(shown), height), shown, theme::kText);
  }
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
      MoveCaret(PreviousStop(caret_.position), extend);
      return true;
    case Key::kRight:
      MoveCaret(NextStop(caret_.position), extend);
      return true;
    case Key::kHome:
      MoveCaret(0, extend);
      return true;
    case Key::kEnd:
      MoveCaret(Text().size(), extend);
      return true;
    // Backspace takes back the last code point typed, a mark without its letter; Delete takes a whole character.
    case Key::kBackspace:
      EraseSelectionOrTo(caret_.position == 0 ? 0 : caret_.position - 1);
      return true;
    case Key::kDelete:
      EraseSelectionOrTo(NextStop(caret_.position));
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
  position = std::min(position, Text().size());
  caret_ = {position, OffsetOf(position)};
  if (!extendSelection) anchor_ = caret_;
  ScrollToCaret();
}

void LineEdit::ScrollToCaret() {
  const int64_t room = std::max(TextBox().Width() - 1, 0);
  const int64_t limit = std::max(textWidth_ - room, int64_t{0});
  scroll_ = std::min(std::clamp(scroll_, caret_.offset - room, caret_.offset), limit);
  Invalidate();
}

void LineEdit::SelectAll() {
  MoveCaret(0, false);
  MoveCaret(Text().size(), true);
}

// Only what changes is measured: the text's width and the caret's offset follow from those kept, unless the text is
// laid out whole.
void LineEdit::ReplaceSelection(std::wstring_view text) {
  MeasureAgainIfNeeded();
  const Place start = std::min(caret_, anchor_, [](const Place& a, const Place& b) { return a.position < b.position; });
  const size_t selected = std::max(caret_.position, anchor_.position) - start.position;
  const int64_t selectedWidth = std::max(caret_.offset, anchor_.offset) - start.offset;
  const size_t kept = Text().size() - selected;
  if (const size_t room = kept < longestText ? longestText - kept : 0; text.size() > room) {
    text = text.substr(0, CutBetweenCharacters(text, room));
    if (Dialog* dialog = Root()) dialog->Bell();
  }
  const bool changed = Text().compare(start.position, selected, text) != 0;
  ReplaceText(start.position, selected, text);
  const size_t end = start.position + text.size();
  const bool laidOut = Measure().NeedsLayout(text) || (layout_ && Measure().NeedsLayout(Text()));
  if (laidOut || layout_) {
    layout_ = laidOut ? std::optional<LineLayout>(std::in_place) : std::nullopt;
    caret_ = anchor_ = {end, 0};
    MeasureWhole();
  } else {
    const int64_t insertedWidth = Measure().TextWidth(text);
    textWidth_ += insertedWidth - selectedWidth;
    caret_ = anchor_ = {end, start.offset + insertedWidth};
  }
  ScrollToCaret();
  if (changed && onChange) onChange();
}

void LineEdit::EraseSelectionOrTo(size_t position) {
  if (caret_.position == anchor_.position) MoveCaret(position, true);
  ReplaceSelection({});
}

std::wstring LineEdit::SelectedText() const {
  const size_t start = std::min(caret_.position, anchor_.position);
  return Text().substr(start, std::max(caret_.position, anchor_.position) - start);
}

// The text stays when the clipboard cannot take it.
void LineEdit::Cut() {
  if (Copy()) ReplaceSelection({});
}

// With nothing selected, the clipboard keeps what it has.
bool LineEdit::Copy() const {
  Dialog* dialog = Root();
  return dialog != nullptr && caret_.position != anchor_.position && dialog->SetClipboardText(SelectedText());
}

void LineEdit::Paste() {
  const Dialog* dialog = Root();
  const std::optional<std::wstring> text = dialog != nullptr ? dialog->ClipboardText() : std::nullopt;
  if (!text) return;
  ReplaceSelection(std::wstring_view(*text).substr(0, text->find_first_of(L"\r\n")));
}

}  // namespace kov::pat::ui
