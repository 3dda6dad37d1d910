/*
 * Drives the dialog controls through a scripted desktop. The tests attach controls to the
 * fixture's dialog, send clicks, drags and keys, and read back texts, bounds, pixels and the calls
 * made to the callbacks. Pointer positions are relative to the control they are sent to, and
 * bounds to its parent. Tests of the line edit also set the backend's clipboard and character
 * widths and count its bells. EditModel repeats the line edit's caret and scrolling in a slow,
 * direct way, and one random test holds the control to it step by step.
 */
#include <random>

#include "platform/ui/controls/image_surface.h"
#include "platform/ui/controls/line_edit.h"
#include "platform/ui/controls/panel.h"
#include "platform/ui/controls/popup_menu.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/size_grip.h"
#include "platform/ui/controls/splitter.h"
#include "platform/ui/controls/static_text.h"
#include "platform/ui/controls/tabs.h"
#include "platform/ui/theme.h"
#include "support/desktop/open_dialog_test.h"

namespace kov::pat::ui {
namespace {

using Controls = test::OpenDialogTest;
using test::Texts;

TEST_F(Controls, TextIsShortenedOrWrappedToFit) {
  StaticText line, block({.wrapped = true});
  line.SetText(L"abcdefghijkl");
  line.Attach(dialog, Rect::At(0, 0, 50, 20));
  block.SetText(L"Copy With Headers\nnow");
  block.Attach(dialog, Rect::At(0, 20, 60, 60));
  // At 6 pixels a character, "abcde..." takes 48 of 50 pixels and a ninth character would need 54.
  // In the block a line holds ten characters, so "Copy With" stands alone, and the line break in
  // the text starts "now".
  EXPECT_EQ(desktop.TextsIn(dialog), (Texts{L"abcde...", L"Copy With", L"Headers", L"now"}));
}

TEST_F(Controls, ScrollBarStepsPagesRepeatsAndTracks) {
  ScrollBar bar(Orientation::kVertical);
  bar.Attach(dialog, Rect::At(0, 0, 16, 232));
  bar.SetRange({0, 99, 10});
  // The bar reports what the user did, and this handler turns it into a position with a step of 1.
  bar.onScroll = [&](ScrollCode code, int thumb) { bar.SetPosition(bar.PositionAfter(code, thumb, 1)); };

  // The click near the lower end steps by 1; the next one, between thumb and arrow, pages by 10,
  // from 1 to 11.
  desktop.Click(bar, {8, 228});
  EXPECT_EQ(bar.Position(), 1);
  desktop.Click(bar, {8, 200});
  EXPECT_EQ(bar.Position(), 11);
  // Three pages lead from 11 to 41. The hold is long enough for more, so the bar must stop by
  // itself once the thumb lies under the pointer.
  desktop.MouseDown(bar, {8, 116});
  desktop.Hold(30);
  desktop.MouseUp(bar, {8, 116});
  EXPECT_EQ(bar.Position(), 41) << "paging stops when the thumb reaches the pointer";
  // 20 pixels down give 10 positions, two pixels for each. That fits a track of 200 pixels with a
  // thumb of 20. The drag ends at x 50, outside the 16-pixel bar, and must be followed there.
  desktop.Drag(bar, {8, 116}, {50, 136});
  EXPECT_EQ(bar.Position(), 51);
  // Far past the end the position stops at 99 - 10 + 1 = 90, where the last page is in view.
  desktop.Drag(bar, bar.ThumbRect().Centre(), {8, 1000});
  EXPECT_EQ(bar.Position(), 90);
}

TEST_F(Controls, TabsReportOnlyTheUsersChanges) {
  Tabs tabs;
  tabs.Attach(dialog, Rect::At(5, 5, 300, 200));
  tabs.AddTab(L"One");
  tabs.AddTab(L"Two");
  std::vector<int> changes;
  tabs.onSelectionChange = [&] { changes.push_back(tabs.Selection()); };
  // Tab 0 is already selected, so this click reports nothing. The next one reports 1, Right at the
  // last tab does not wrap around, Left reports 0, and the change made by SetSelection stays
  // silent.
  desktop.Click(tabs, tabs.TabRect(0).Centre());
  desktop.Click(tabs, tabs.TabRect(1).Centre());
  desktop.Press(Key::kRight);
  desktop.Press(Key::kLeft);
  tabs.SetSelection(1);
  EXPECT_EQ(changes, (std::vector{1, 0}));
  EXPECT_EQ(desktop.TextsIn(tabs), (Texts{L"One", L"Two"}));
}

TEST_F(Controls, SplitterMovesItsPanesWhenTheBarIsReleased) {
  Splitter splitter;
  Panel upper, lower;
  splitter.Attach(dialog, Rect::At(0, 0, 200, 300));
  // The panes can start with empty bounds because the splitter lays them out.
  upper.Attach(splitter, Rect{});
  lower.Attach(splitter, Rect{});
  splitter.SetPanes(upper, lower);
  splitter.SetUpperHeight(100);

  // The press lands on the bar, which spans 100 to 107. Moving 50 pixels changes just the cursor;
  // the release then sets the upper height to 150 and the lower pane begins 7 pixels further down.
  desktop.MouseDown(splitter, {50, 102});
  desktop.MouseMove(splitter, {50, 152});
  EXPECT_EQ(desktop.SurfaceOf(dialog).ShownCursor().kind, CursorKind::kResizeHeight);
  EXPECT_EQ(upper.Bounds(), (Rect{0, 0, 200, 100}));
  desktop.MouseUp(splitter, {50, 152});
  EXPECT_EQ(upper.Bounds(), (Rect{0, 0, 200, 150}));
  EXPECT_EQ(lower.Bounds(), (Rect{0, 157, 200, 300}));
}

TEST_F(Controls, SizeGripResizesTheDialogDownToItsMinimum) {
  SizeGrip grip;
  grip.Attach(dialog, Rect{0, 370, 600, 390});
  dialog.SetMinimumSize({580, 300});
  // The drag asks for 100 pixels less width and 30 more height: 600 - 100 = 500 is raised to the
  // minimum of 580, and 390 + 30 gives 420.
  desktop.Drag(grip, {590, 10}, {490, 40});
  EXPECT_EQ(desktop.SurfaceOf(dialog).ShownFrame().size, (Size{580, 420}));
}

TEST_F(Controls, ImageSurfaceAsksOnlyForWhatIsVisible) {
  Panel frame;
  ImageSurface image;
  frame.Attach(dialog, Rect::At(10, 10, 40, 30));
  // The image has 10^10 pixels, too many to fetch whole, and its offset exceeds 16 bits. The frame
  // shows 40 by 30 of them, starting at 70000, 200 in the image.
  image.Attach(frame, Rect::At(-70000, -200, 100000, 100000));
  image.SetSource([](const Rect& area, std::span<Colour> pixels) {
    EXPECT_EQ(area, Rect::At(70000, 200, 40, 30));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i;
  });
  // The source numbers its pixels row by row, 40 to a row, so 3, 2 is pixel 2 * 40 + 3 = 83.
  EXPECT_EQ(desktop.PixelAt(frame, {3, 2}), 83U);
}

TEST_F(Controls, MenuStaysInsideTheDialogAndGivesOneCommand) {
  static constexpr MenuItem kItems[] = {{L"First", 1}, kMenuSeparator, {L"Second", 2}};
  LineEdit owner;
  owner.Attach(dialog, Rect::At(500, 370, 100, 20));
  PopupMenu menu;
  std::vector<int> commands;
  menu.onCommand = [&](int command) { commands.push_back(command); };

  // This point is 5 pixels from the dialog's right and lower edges, so the menu has to shift for
  // both texts to show.
  menu.Open(owner, {95, 15}, kItems);
  EXPECT_EQ(desktop.TextsIn(menu), (Texts{L"First", L"Second"}));
  // Item 1 is the separator: clicking it gives no command and leaves the menu open for the click
  // on "First".
  desktop.Click(menu, menu.ItemRect(1).Centre());
  desktop.Click(menu, menu.ItemRect(0).Centre());
  menu.Open(owner, {}, kItems);
  // The first Down selects "First", the second skips the separator, and Enter gives command 2.
  for (const Key key : {Key::kDown, Key::kDown, Key::kEnter}) desktop.Press(key);
  menu.Open(owner, {}, kItems);
  // A click outside closes the menu without a command, and the focus goes back to the owner.
  desktop.Click(dialog, {5, 5});
  EXPECT_FALSE(menu.IsAttached());
  EXPECT_TRUE(owner.HasFocus());
  EXPECT_EQ(commands, (std::vector{1, 2}));
}

TEST_F(Controls, LineEditEditsAtTheCaretAndReplacesTheSelection) {
  LineEdit edit;
  edit.Attach(dialog, Rect::At(0, 0, 200, 22));
  desktop.Click(edit);
  desktop.Type(L"modèls");
  // Delete at the end and Backspace at the start change nothing, so just the final "s" and the "m"
  // go.
  for (const Key key : {Key::kBackspace, Key::kDelete, Key::kHome, Key::kBackspace, Key::kDelete}) desktop.Press(key);
  EXPECT_EQ(edit.Text(), L"odèl");
  // With 4 pixels of padding and 6 to a character, x 10 is position 1 and x 22 is position 3,
  // which selects the middle two letters. Typing makes "owwll"; the keys that follow select its
  // second "w" and delete it.
  desktop.Drag(edit, {10, 10}, {22, 10});
  desktop.Type(L"wwl");
  desktop.Press(Key::kLeft);
  desktop.Press(Key::kLeft, kShift);
  desktop.Press(Key::kDelete);
  EXPECT_EQ(edit.Text(), L"owll");
  desktop.Press(L'a', kControl);
  desktop.Type(L"x");
  EXPECT_EQ(edit.Text(), L"x");
}

// The caret steps over a letter and its marks as one character, and Delete takes them together; Backspace takes back
// one code point, as it was typed.
TEST_F(Controls, LineEditStepsAndDeletesWholeCharacters) {
  LineEdit edit;
  edit.Attach(dialog, Rect::At(0, 0, 200, 22));
  desktop.Click(edit);
  // Reset leaves the caret at the end, so the second Left must cross the "e" and both its marks in
  // one step.
  edit.Reset(L"ae\u0301\u0323b");
  desktop.Press(Key::kLeft);
  desktop.Press(Key::kLeft);
  desktop.Type(L"x");
  EXPECT_EQ(edit.Text(), L"axe\u0301\u0323b");
  desktop.Press(Key::kDelete);
  EXPECT_EQ(edit.Text(), L"axb");
  edit.Reset(L"ae\u0301");
  desktop.Press(Key::kBackspace);
  EXPECT_EQ(edit.Text(), L"ae");
  desktop.Press(Key::kHome);
  desktop.Press(Key::kRight, kShift);
  desktop.Press(Key::kRight, kShift);
  desktop.Type(L"y");
  EXPECT_EQ(edit.Text(), L"y");
}

TEST_F(Controls, LineEditTakesNoMoreThanItsLimitByTypingOrPasting) {
  LineEdit edit;
  edit.longestText = 6;
  edit.Attach(dialog, Rect::At(0, 0, 200, 22));
  // A reference, so that each later check reads the current count.
  const int& bells = desktop.Backend().bells;
  desktop.Click(edit);
  desktop.Type(L"gear.m");
  EXPECT_EQ(bells, 0);
  desktop.Type(L"od");
  EXPECT_EQ(edit.Text(), L"gear.m");
  EXPECT_EQ(bells, 2) << "each dropped key rings";
  desktop.Backend().clipboard = "\xC2\xB5/x";
  desktop.Press(Key::kHome);
  desktop.Press(L'v', kControl);
  EXPECT_EQ(edit.Text(), L"gear.m") << "a full box takes nothing";
  EXPECT_EQ(bells, 3);
  // Selecting "ge" makes room for two characters: the paste gives its first two, drops the "x" and
  // rings. After Backspace there is room for one, so just the first character fits and the bell
  // rings again.
  for (int i = 0; i < 2; ++i) desktop.Press(Key::kRight, kShift);
  desktop.Press(L'v', kControl);
  EXPECT_EQ(edit.Text(), L"\u00B5/ar.m") << "a paste may use the room of the selection it replaces";
  desktop.Press(Key::kBackspace);
  desktop.Press(L'v', kControl);
  EXPECT_EQ(edit.Text(), L"\u00B5\u00B5ar.m");
  EXPECT_EQ(bells, 5);
  // The limit binds the user's input, not text set by the program.
  edit.Reset(L"longer than the limit");
  EXPECT_EQ(edit.Text(), L"longer than the limit");
  EXPECT_EQ(bells, 5);
}

// A letter goes with its marks, the parts of a joined emoji, a flag and a Hangul syllable each with each other.
TEST_F(Controls, LineEditCutsAPasteBetweenWholeCharacters) {
  const struct {
    const char* pasted;
    std::wstring kept;
  } kCases[] = {
      {"gear.mo\xCC\x81", L"gear.m"},                    // o and a combining acute
      {"gear.m\xCC\x81\xCC\xA3", L"gear."},              // m with two marks, one beyond
      {"gear.x\xE2\x80\x8D\xF0\x9F\x94\xA7", L"gear."},  // x joined to a wrench
      {"gear.mod", L"gear.mo"},
      {"gea\xCC\x81r.", L"gea\u0301r."},
      // Flags: a German one split, the French one of two, and two whole ones.
      {"gear.x\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", L"gear.x"},
      {"gear\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", L"gear\U0001F1E9\U0001F1EA"},
      {"gea\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7x",
       L"gea\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"},
      // The syllable han as three jamo, as a precomposed ha and a trailing n, and ha as two jamo.
      {"gear.\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", L"gear."},
      {"gear.x\xED\x95\x98\xE1\x86\xAB", L"gear.x"},
      {"gear.x\xE1\x84\x92\xE1\x85\xA1", L"gear.x"},
  };
  LineEdit edit;
  // The limit counts code points: "gea" and two flags of two are exactly 7 and fit, while "gear"
  // and two flags are 8, so the second flag goes whole and 6 remain.
  edit.longestText = 7;
  edit.Attach(dialog, Rect::At(0, 0, 200, 22));
  desktop.Click(edit);
  for (const auto& [pasted, kept] : kCases) {
    edit.Reset(L"x");
    // Selecting the old text frees its room, so each paste may use the full limit.
    desktop.Press(L'a', kControl);
    desktop.Backend().clipboard = pasted;
    desktop.Press(L'v', kControl);
    EXPECT_EQ(edit.Text(), kept) << pasted;
  }
}

// Wide characters take the text and the places of its characters far beyond 2^31 pixels.
TEST_F(Controls, LineEditShowsAndEditsATextWiderThanAnInt) {
  desktop.Backend().characterWidths[L'W'] = int64_t{1} << 20;
  LineEdit edit;
  edit.Attach(dialog, Rect::At(0, 0, 129, 22));  // room for 20 characters of 6 pixels behind the padding
  desktop.Click(edit);
  // 4096 characters of 2^20 pixels are 2^32 pixels, so every place behind them needs 64 bits.
  const std::wstring wide(4096, L'W');
  edit.Reset(wide + L"0123456789abcdefghij");
  EXPECT_EQ(desktop.TextsIn(edit), Texts{L"0123456789abcdefghij"});
  // Home and End make the control find the end again from the far side, and the same 20 characters
  // must come back.
  desktop.Press(Key::kHome);
  desktop.Press(Key::kEnd);
  EXPECT_EQ(desktop.TextsIn(edit), Texts{L"0123456789abcdefghij"});
  // Ten characters of 6 pixels behind the padding is position 10 of the visible part, beyond the
  // 4096 wide ones.
  desktop.Click(edit, {4 + 10 * 6, 10});
  desktop.Type(L"+");
  EXPECT_EQ(edit.Text(), wide + L"0123456789+abcdefghij");
  // The caret is still in sight after the insertion, so nothing scrolls, and the 21st character
  // begins in the pixel column left for the caret.
  EXPECT_EQ(desktop.TextsIn(edit), Texts{L"0123456789+abcdefghij"});
}

// A model of the box, which measures every place from the start of the text: it keeps the caret in sight, scrolling
// no further than it must.
struct EditModel {
  std::map<wchar_t, int64_t> widths;
  int64_t room = 0;  // the text box's width less the caret's
  std::wstring text;
  size_t caret = 0;
  size_t anchor = 0;
  // How many pixels of the text lie hidden to the left of the box.
  int64_t scroll = 0;

  int64_t OffsetOf(size_t position) const {
    int64_t offset = 0;
    for (size_t i = 0; i < position; ++i) offset += widths.at(text[i]);
    return offset;
  }
  // The last position whose caret lies at or before the offset.
  size_t LastUpTo(int64_t offset) const {
    // Characters of no width are passed over: of several positions at one offset, the last is
    // returned.
    size_t position = 0;
    for (int64_t next = 0; position < text.size() && (next += widths.at(text[position])) <= offset;) ++position;
    return position;
  }
  void Move(size_t position, bool extend) {
    caret = std::min(position, text.size());
    if (!extend) anchor = caret;
    const int64_t offset = OffsetOf(caret);
    // The clamp scrolls just far enough to show the caret; the limit then leaves no gap behind the
    // text's end, nor goes below 0. With a room of 120 and the caret at the end of 6000 pixels, a
    // scroll of 0 becomes 5880. The limit cannot hide the caret again, as its offset is at most
    // the text's width.
    scroll = std::min(std::clamp(scroll, offset - room, offset), std::max(OffsetOf(text.size()) - room, int64_t{0}));
  }
  void Replace(const std::wstring& typed) {
    const size_t start = std::min(caret, anchor);
    text.replace(start, std::max(caret, anchor) - start, typed);
    caret = anchor = start;
    Move(start + typed.size(), false);
  }
  // At an x of the text box: the position whose caret lies nearest.
  void Click(int64_t x, bool extend) {
    const int64_t offset = x + scroll;
    size_t position = LastUpTo(offset);
    // At equal distance the left position stays. On a character 6 wide, offset 3 falls before it
    // and offset 4 after it.
    if (position < text.size() && OffsetOf(position + 1) - offset < offset - OffsetOf(position)) ++position;
    Move(position, extend);
  }
  void Erase(size_t to) {
    // An existing selection is deleted whole and `to` is ignored. Otherwise the text up to `to` is
    // selected first, which may scroll, so the view after a deletion depends on this step. Move
    // limits `to` to the text, so at either end nothing is deleted.
    if (caret == anchor) Move(to, true);
    Replace(L"");
  }
  // The characters that reach into the box, as the scripted desktop keeps them: only where the first of them begins
  // at the box's left edge and the caret does not lie there.
  Texts Shown() const {
    const size_t first = LastUpTo(scroll);
    // The extra 1 adds the character that the right edge cuts through.
    const size_t beyond = std::min(LastUpTo(scroll + room + 1) + 1, text.size());
    if (first == beyond || OffsetOf(first) != scroll || OffsetOf(caret) == scroll) return {};
    return {text.substr(first, beyond - first)};
  }
};

// Characters of many widths, none among them, edited and clicked at random: the caret and the text shown are where a
// measurement from the start of the text puts them.
TEST_F(Controls, LineEditPlacesTheCaretAndTheTextAsMeasuredFromTheStart) {
  constexpr int kBoxWidth = 129;
  constexpr int kPaddingLeft = 4;
  // The room is 129 - 2 * 4 - 1 = 120. Here "m" has no width but is a letter of its own, so the
  // caret steps over it without moving on the screen.
  EditModel model{{{L'a', 6}, {L'i', 2}, {L'm', 0}, {L'W', 40}}, kBoxWidth - 2 * kPaddingLeft - 1};
  desktop.Backend().characterWidths = model.widths;
  LineEdit edit;
  edit.Attach(dialog, Rect::At(0, 0, kBoxWidth, 22));
  desktop.Click(edit);
  std::mt19937 random(7);
  const auto randomText = [&](size_t length) {
    std::wstring text(length, L'a');
    for (wchar_t& character : text) character = L"aaaaiimW"[random() % 8];
    return text;
  };
  model.text = randomText(1000);
  edit.Reset(model.text);
  // Mirrors the Reset, which puts the caret at the end and scrolls to it.
  model.Move(model.text.size(), false);
  for (int action = 0; action < 3000; ++action) {
    const bool shift = random() % 3 == 0;
    switch (random() % 10) {
      case 0:
        desktop.Press(Key::kLeft, shift ? kShift : Modifiers{});
        // The position is unsigned, so 0 must not be decremented; going past the end is left to
        // Move.
        model.Move(model.caret == 0 ? 0 : model.caret - 1, shift);
        break;
      case 1:
        desktop.Press(Key::kRight, shift ? kShift : Modifiers{});
        model.Move(model.caret + 1, shift);
        break;
      case 2:
        desktop.Press(Key::kHome, shift ? kShift : Modifiers{});
        model.Move(0, shift);
        break;
      case 3:
        desktop.Press(Key::kEnd, shift ? kShift : Modifiers{});
        model.Move(model.text.size(), shift);
        break;
      case 4:
        desktop.Press(Key::kBackspace);
        model.Erase(model.caret == 0 ? 0 : model.caret - 1);
        break;
      case 5:
        desktop.Press(Key::kDelete);
        model.Erase(model.caret + 1);
        break;
      case 6: {
        const int x = static_cast<int>(random() % kBoxWidth);
        desktop.Click(edit, {x, 10}, shift ? kShift : Modifiers{});
        model.Click(x - kPaddingLeft, shift);
        break;
      }
      case 7: {
        // The text may be empty, and the model then still removes the selection, so the control
        // must do the same. Its letters are plain ASCII, so the copy into a narrow string loses
        // nothing.
        const std::wstring pasted = randomText(random() % 6);
        desktop.Backend().clipboard = std::string(pasted.begin(), pasted.end());
        desktop.Press(L'v', kControl);
        model.Replace(pasted);
        break;
      }
      // Two of the ten draws end here, so typing is twice as frequent as any other action.
      default: {
        const std::wstring typed = randomText(1);
        desktop.Type(typed);
        for (const wchar_t character : typed) model.Replace({character});
      }
    }
    ASSERT_EQ(edit.Text(), model.text);
    int caretX = -1;
    for (int x = 0; x < kBoxWidth && caretX < 0; ++x) {
      // The first pixel in the text colour on this row is taken for the caret.
      if (desktop.PixelAt(edit, {x, 10}) == theme::kText) caretX = x;
    }
    ASSERT_EQ(caretX, kPaddingLeft + model.OffsetOf(model.caret) - model.scroll) << "after action " << action;
    ASSERT_EQ(desktop.TextsIn(edit), model.Shown()) << "after action " << action;
  }
}

TEST_F(Controls, LineEditCutsCopiesAndPastesWithEitherSetOfKeys) {
  struct Keys {
    KeyEvent cut, copy, paste;
  };
  const Keys sets[] = {
      {KeyEvent::Of(L'x', kControl), KeyEvent::Of(L'c', kControl), KeyEvent::Of(L'v', kControl)},
      {KeyEvent::Of(Key::kDelete, kShift), KeyEvent::Of(Key::kInsert, kControl), KeyEvent::Of(Key::kInsert, kShift)},
  };
  LineEdit edit;
  edit.Attach(dialog, Rect::At(0, 0, 200, 22));
  desktop.Click(edit);
  std::optional<std::string>& clipboard = desktop.Backend().clipboard;
  const auto press = [&](const KeyEvent& key) {
    // Characters and named keys are sent through different overloads, and the event's kind decides
    // which.
    key.key == Key::kCharacter ? desktop.Press(key.character, key.modifiers) : desktop.Press(key.key, key.modifiers);
  };
  for (const auto& [cut, copy, paste] : sets) {
    edit.Reset(L"\u00B5/gear.mod");
    clipboard = "untouched";
    // Without a selection, copy and cut must leave both the clipboard and the text as they are.
    press(copy);
    press(cut);
    EXPECT_EQ(clipboard, "untouched") << "nothing was selected";
    desktop.Press(Key::kHome);
    for (int i = 0; i < 2; ++i) desktop.Press(Key::kRight, kShift);
    press(cut);
    EXPECT_EQ(edit.Text(), L"gear.mod");
    EXPECT_EQ(clipboard, "\xC2\xB5/");
    desktop.Press(Key::kEnd);
    press(paste);
    EXPECT_EQ(edit.Text(), L"gear.mod\u00B5/");
    desktop.Press(Key::kHome, kShift);
    press(copy);
    EXPECT_EQ(clipboard, "gear.mod\xC2\xB5/");
    // A single line takes the paste up to its first line break, in place of the whole text
    // selected above.
    clipboard = "one\r\ntwo";
    press(paste);
    EXPECT_EQ(edit.Text(), L"one");
  }
  desktop.Backend().clipboardAvailable = false;
  desktop.Press(L'a', kControl);
  desktop.Press(L'x', kControl);
  EXPECT_EQ(edit.Text(), L"one") << "a cut that the clipboard cannot take loses nothing";
}

}  // namespace
}  // namespace kov::pat::ui
