#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/api/utf8.h"
#include "platform/ui/backend_loader.h"
#include "platform/ui/controls/static_text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/theme.h"
#include "support/desktop/virtual_desktop.h"
#include "support/temporary_folder.h"

// Last, because its macros clash with GoogleTest.
#include <X11/Xlib.h>

namespace kov::pat::ui {
namespace {

namespace fs = std::filesystem;
using test::VirtualDesktop;

constexpr FileFilter kModels[] = {{L"Models", L"*.mod"}};

class PlugIn : public testing::Test {
 protected:
  PlugIn() {
    SetBackendFactory([] { return OpenPlugInBackend(KOVPAT_DISPLAY_PLUG_IN); });
  }
  ~PlugIn() override { SetBackendFactory(nullptr); }

  // The name that a save dialog gives after `user` has worked it.
  static std::optional<std::wstring> NameSaved(VirtualDesktop& desktop, const std::function<void()>& user) {
    std::optional<std::wstring> chosen;
    desktop.Run(
        [&] {
          chosen = RunFileDialog({FileDialogMode::kSave, L"Save", kModels});
        },
        [&] {
          desktop.TurnTo("Save");
          user();
        });
    return chosen;
  }

  // A backend of its own on the desktop, to measure what the dialogs draw with.
  static std::shared_ptr<Backend> MeasuringBackend() {
    std::shared_ptr<Backend> backend = OpenPlugInBackend(KOVPAT_DISPLAY_PLUG_IN);
    if (backend == nullptr) throw std::runtime_error("the display plug-in opens no backend");
    return backend;
  }

  Dialog dialog{{L"Plain", {200, 100}, true}};
};

TEST_F(PlugIn, ShowsNothingWithoutADisplay) { EXPECT_EQ(dialog.RunModal(), DialogResult::kNotShown); }

TEST_F(PlugIn, TakesTypedTextAndLeavesTheLocaleAlone) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
    desktop.Do("type '" + (folder.Path() / "Gear_7x").string() + "'");
    desktop.Do("key BackSpace KP_Add Return");
  });
  EXPECT_EQ(chosen, (folder.Path() / "Gear_7+.mod").wstring());
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
}

// The keys of real layouts, pressed by their key codes, type their letters; dead keys combine with the next letter,
// through the display's input method where the application runs in a UTF-8 locale and without one elsewhere.
TEST_F(PlugIn, EveryLayoutTypesItsLetters) {
  const struct {
    const char* layout;
    const char* keys;
    const wchar_t* typed;
  } kLayouts[] = {
      {"ru", "Cyrillic_ef Cyrillic_yeru Cyrillic_VE", L"\u0444\u044B\u0412"},
      {"gr", "Greek_alpha Greek_beta dead_acute Greek_alpha dead_diaeresis Greek_iota", L"\u03B1\u03B2\u03AC\u03CA"},
      {"pl", "ISO_Level3_Shift+a ISO_Level3_Shift+z ISO_Level3_Shift+shift+l", L"\u0105\u017C\u0141"},
      {"de", "ISO_Level3_Shift+e adiaeresis ssharp", L"\u20AC\u00E4\u00DF"},
      {"fr", "dead_circumflex e dead_diaeresis shift+e dead_circumflex space dead_circumflex w",
       L"\u00EA\u00CB^\u0175"},
      {"cz", "ecaron scaron ccaron uring", L"\u011B\u0161\u010D\u016F"},
      {"tr", "gbreve idotless scedilla", L"\u011F\u0131\u015F"},
      {"il", "hebrew_shin hebrew_lamed", L"\u05E9\u05DC"},
      {"ara", "Arabic_sheen Arabic_seen", L"\u0634\u0633"},
  };
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);
  for (const char* applicationLocale : {"C", "C.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_CTYPE, applicationLocale), nullptr);
    VirtualDesktop desktop;
    const test::TemporaryFolder folder;
    std::wstring expected = (folder.Path() / "x").wstring();
    const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
      desktop.Do("type '" + (folder.Path() / "x").string() + "'");
      for (const auto& [layout, keys, typed] : kLayouts) {
        VirtualDesktop::Shell("setxkbmap " + std::string(layout));
        desktop.Do("key " + std::string(keys));
        expected += typed;
      }
      VirtualDesktop::Shell("setxkbmap us");
      desktop.Do("key Return");
      VirtualDesktop::WaitUntilGone("Save");
    });
    EXPECT_EQ(chosen, expected + L".mod") << "in the locale " << applicationLocale;
  }
  std::setlocale(LC_CTYPE, locale.c_str());
}

TEST_F(PlugIn, TheNameBoxPastesWhatAnotherApplicationCopiedAndCutsToTheClipboard) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
    desktop.CopyText(folder.Path().string() + "/");
    desktop.Do("key ctrl+v");
    desktop.Do("type Gear");
    desktop.Do("key ctrl+a shift+Delete");
    desktop.Do("key shift+Insert Return");
    VirtualDesktop::WaitUntilGone("Save");
  });
  EXPECT_EQ(chosen, (folder.Path() / "Gear.mod").wstring());
  EXPECT_EQ(desktop.ClipboardText(), (folder.Path() / "Gear").string());
}

// Whether a pixel is as dark as text.
bool IsInked(const VirtualDesktop::Picture& picture, int x, int y) {
  constexpr uint8_t kInk = 0x80;
  const size_t planeSize = static_cast<size_t>(picture.width) * picture.height;
  const size_t at = static_cast<size_t>(y) * picture.width + x;
  return picture.planes[at] < kInk && picture.planes[planeSize + at] < kInk &&
         picture.planes[2 * planeSize + at] < kInk;
}

// The columns of an area in which some pixel is as dark as text.
int InkedColumns(const VirtualDesktop::Picture& picture, const Rect& area) {
  int inked = 0;
  for (int x = area.left; x < area.right; ++x) {
    bool dark = false;
    for (int y = area.top; y < area.bottom && !dark; ++y) dark = IsInked(picture, x, y);
    inked += dark ? 1 : 0;
  }
  return inked;
}

// The pixels of an area, row by row, each as red, green and blue.
std::vector<uint8_t> AreaOf(const VirtualDesktop::Picture& picture, const Rect& area) {
  std::vector<uint8_t> pixels;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      for (size_t plane = 0; plane < 3; ++plane) {
        pixels.push_back(picture.planes[(plane * picture.height + y) * picture.width + x]);
      }
    }
  }
  return pixels;
}

// Texts whose width runs far beyond what one drawing request of the server can place.
std::string LongName(size_t length) {
  std::string name;
  while (name.size() < length) name += "Gear_7x";
  name.resize(length);
  return name;
}

TEST_F(PlugIn, TheNameBoxDrawsTheEndOfALongText) {
  // Inside the name box, which lies at 61, 174, 218 x 14 dialog units, behind the padding.
  const Rect textArea = Rect::At(96, 286, 319, 17);
  const Rect firstColumns = Rect::At(textArea.left, textArea.top, 20, textArea.Height());
  VirtualDesktop desktop;
  int inked = 0;
  int inkedAtTheLeft = 0;
  desktop.Run(
      [&] {
        EXPECT_EQ(RunFileDialog({FileDialogMode::kOpen, L"Open", kModels}), std::nullopt);
      },
      [&] {
        desktop.TurnTo("Open");
        desktop.CopyText(LongName(6'000));
        desktop.Do("key ctrl+v");
        // The paint follows the key after a while, so the picture is looked at until text shows.
        for (int look = 0; look < 100 && inked < textArea.Width() / 2; ++look) {
          desktop.Do("sleep 0.05");
          const VirtualDesktop::Picture picture = desktop.Screenshot();
          inked = InkedColumns(picture, textArea);
          inkedAtTheLeft = InkedColumns(picture, firstColumns);
        }
        desktop.Do("key Escape");
      });
  EXPECT_GT(inked, textArea.Width() / 2);
  EXPECT_GT(inkedAtTheLeft, 0);
}

// A character that the main font lacks is drawn by an installed font that holds it, in the name box and in the list,
// and so unlike one that no font holds, which shows as the main font's missing glyph.
TEST_F(PlugIn, EveryScriptIsDrawnWithAFontThatHoldsIt) {
  const Rect nameArea = Rect::At(96, 286, 319, 17);
  const Rect listArea = Rect::At(11, 41, 489, 234);
  const std::wstring kHeldByNone = L"\U0010FFFD";
  const std::wstring kScripts[] = {kHeldByNone, L"\u4E2D",     L"\uD55C", L"\u0915",
                                   L"\u0E01",   L"\U0001F600", L"\u0634", L"\u05E9"};
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> drawn;  // the name box's and the list's
  desktop.Run(
      [&] {
        EXPECT_EQ(RunFileDialog({FileDialogMode::kOpen, L"Open", kModels}), std::nullopt);
      },
      [&] {
        desktop.TurnTo("Open");
        for (size_t script = 0; script < std::size(kScripts); ++script) {
          const fs::path inner = folder.Path() / std::to_string(script);
          fs::create_directory(inner);
          std::ofstream(inner / (EncodeUtf8(kScripts[script]) + ".mod")) << "x";
          desktop.CopyText(inner.string());
          desktop.Do("key ctrl+a ctrl+v Return");
          desktop.CopyText(EncodeUtf8(kScripts[script]));
          desktop.Do("key ctrl+v");
          // The paint follows the keys after a while: the picture is taken once it shows the name and holds still.
          VirtualDesktop::Picture last;
          for (int look = 0; look < 100; ++look) {
            desktop.Do("sleep 0.05");
            VirtualDesktop::Picture picture = desktop.Screenshot();
            const bool still = picture.planes == last.planes && InkedColumns(picture, nameArea) > 0;
            last = std::move(picture);
            if (still) break;
          }
          drawn.emplace_back(AreaOf(last, nameArea), AreaOf(last, listArea));
        }
        desktop.Do("key Escape");
      });
  ASSERT_EQ(drawn.size(), std::size(kScripts));
  for (size_t script = 1; script < std::size(kScripts); ++script) {
    EXPECT_NE(drawn[script].first, drawn.front().first) << "the name box, " << EncodeUtf8(kScripts[script]);
    EXPECT_NE(drawn[script].second, drawn.front().second) << "the list, " << EncodeUtf8(kScripts[script]);
  }
}

// The order in which the code points of a line stand from left to right.
std::vector<size_t> VisualOrder(const LineLayout& layout) {
  std::vector<size_t> order(layout.extents.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::ranges::stable_sort(order, {}, [&](size_t position) { return layout.extents[position].left; });
  return order;
}

constexpr wchar_t kShalom[] = L"\u05E9\u05DC\u05D5\u05DD";

// A line stands in the order of the bidirectional algorithm, in the direction of its first strong character; its
// characters stand side by side without gaps, and the caret of a right-to-left one lies at its right side.
TEST_F(PlugIn, LinesStandInBidirectionalOrder) {
  const struct {
    std::wstring text;
    std::vector<size_t> order;
  } kCases[] = {
      {kShalom, {3, 2, 1, 0}},
      {L"a \u05E9\u05DC\u05D5\u05DD b", {0, 1, 5, 4, 3, 2, 6, 7}},
      {L"\u05E9\u05DC\u05D5\u05DD ab", {5, 6, 4, 3, 2, 1, 0}},
      {L"\u05E9\u05DC 12", {3, 4, 2, 1, 0}},
      {L"12 \u05E9\u05DC", {4, 3, 2, 0, 1}},
      {L"\u0633\u0644\u0627\u0645.mod", {5, 6, 7, 4, 3, 2, 1, 0}},
  };
  VirtualDesktop desktop;
  const std::shared_ptr<Backend> backend = MeasuringBackend();
  for (const auto& [text, order] : kCases) {
    ASSERT_TRUE(backend->NeedsLayout(text));
    const LineLayout layout = backend->LayOut(text);
    EXPECT_EQ(VisualOrder(layout), order) << EncodeUtf8(text);
    EXPECT_EQ(layout.width, backend->TextWidth(text));
    int64_t x = 0;
    for (const size_t position : order) {
      const LineLayout::Extent& extent = layout.extents[position];
      EXPECT_EQ(extent.left, x) << EncodeUtf8(text) << " at " << position;
      EXPECT_GT(extent.right, extent.left) << EncodeUtf8(text) << " at " << position;
      EXPECT_EQ(layout.CaretAt(position), extent.rightToLeft ? extent.right : extent.left);
      x = extent.right;
    }
    EXPECT_EQ(x, layout.width) << EncodeUtf8(text);
  }
  EXPECT_FALSE(backend->NeedsLayout(L"Gear_7x \u00E9\u4E2D\uD55C\u0416"));
}

// Random lines of letters, marks, joiners, digits, brackets and direction controls of many scripts: each code point
// keeps a place in the line, and those that take room tile its width, with neither gaps nor overlaps.
TEST_F(PlugIn, EveryCodePointOfARandomLineKeepsItsPlace) {
  const std::wstring alphabet =
      L"ab 1.(\u05E9\u05DC\u05B8\u0633\u0644\u0627\u064E\u0661\u0915\u094D\u0937\u093F\u200D\u200C\u0E01\u0E49"
      L"\u0301\u4E2D\u1112\u1161\U0001F469\U0001F527\uFE0F\U0001F1E9\U0001F1EA\U0001F3FD\u202B\u202C\u2067\u2069";
  VirtualDesktop desktop;
  const std::shared_ptr<Backend> backend = MeasuringBackend();
  std::mt19937 random(11);
  for (int line = 0; line < 500; ++line) {
    std::wstring text(random() % 24, L' ');
    for (wchar_t& character : text) character = alphabet[random() % alphabet.size()];
    const LineLayout layout = backend->LayOut(text);
    ASSERT_EQ(layout.extents.size(), text.size()) << EncodeUtf8(text);
    std::vector<std::pair<int64_t, int64_t>> taken;
    for (const LineLayout::Extent& extent : layout.extents) {
      ASSERT_TRUE(extent.left >= 0 && extent.left <= extent.right && extent.right <= layout.width) << EncodeUtf8(text);
      if (extent.right > extent.left) taken.emplace_back(extent.left, extent.right);
    }
    std::ranges::sort(taken);
    int64_t x = 0;
    for (const auto& [left, right] : taken) {
      ASSERT_EQ(left, x) << EncodeUtf8(text);
      x = right;
    }
    ASSERT_EQ(x, layout.width) << EncodeUtf8(text);
  }
}

// Arabic letters take their joined forms, narrower than those that they have apart; Devanagari's consonants with a
// virama between them become one conjunct, narrower than the two side by side.
TEST_F(PlugIn, WordsTakeTheShapesOfTheirScript) {
  VirtualDesktop desktop;
  const std::shared_ptr<Backend> backend = MeasuringBackend();
  const std::wstring salam = L"\u0633\u0644\u0627\u0645";
  int64_t apart = 0;
  for (const wchar_t letter : salam) apart += backend->TextWidth({&letter, 1});
  EXPECT_LT(backend->TextWidth(salam), apart);
  EXPECT_LT(backend->TextWidth(L"\u0915\u094D\u0937"), backend->TextWidth(L"\u0915\u0937"));
}

// What the name box shows: the picture once it differs from `before` in the box and holds still.
VirtualDesktop::Picture ChangedPicture(const VirtualDesktop& desktop, const Rect& box,
                                       const std::vector<uint8_t>& before) {
  VirtualDesktop::Picture last = desktop.Screenshot();
  for (int look = 0; look < 100; ++look) {
    desktop.Do("sleep 0.05");
    VirtualDesktop::Picture picture = desktop.Screenshot();
    const std::vector<uint8_t> shown = AreaOf(picture, box);
    const bool still = shown == AreaOf(last, box) && shown != before;
    last = std::move(picture);
    if (still) break;
  }
  return last;
}

// Across an area: the caret, a column dark from top to bottom, and the first and last columns of the other ink.
struct Drawn {
  int caret = -1;
  int firstInk = -1;
  int lastInk = -1;
};

Drawn DrawnIn(const VirtualDesktop::Picture& picture, const Rect& area) {
  Drawn drawn;
  for (int x = area.left; x < area.right; ++x) {
    int dark = 0;
    for (int y = area.top; y < area.bottom; ++y) dark += IsInked(picture, x, y) ? 1 : 0;
    if (dark == area.Height()) {
      drawn.caret = x;
    } else if (dark > 0) {
      if (drawn.firstInk < 0) drawn.firstInk = x;
      drawn.lastInk = x;
    }
  }
  return drawn;
}

const Rect kNameArea = Rect::At(96, 286, 319, 17);  // inside the name box, behind its padding

// Makes a folder the working one while it lives, so that a dialog starts in it and its name box holds only the name.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

// Waits until the name box is drawn empty, with its caret, and returns what it shows.
std::vector<uint8_t> EmptyNameBox(const VirtualDesktop& desktop) {
  VirtualDesktop::Picture picture = desktop.Screenshot();
  for (int look = 0; look < 100; ++look) {
    const Drawn drawn = DrawnIn(picture, kNameArea);
    if (drawn.caret >= 0 && drawn.firstInk < 0) break;
    desktop.Do("sleep 0.05");
    picture = desktop.Screenshot();
  }
  return AreaOf(picture, kNameArea);
}

void TypeShalom(VirtualDesktop& desktop, const std::function<void()>& afterEachKey = nullptr) {
  VirtualDesktop::Shell("setxkbmap il");
  for (const char* key : {"hebrew_shin", "hebrew_lamed", "hebrew_waw", "hebrew_finalmem"}) {
    desktop.Do("key " + std::string(key));
    if (afterEachKey) afterEachKey();
  }
  VirtualDesktop::Shell("setxkbmap us");
}

// A Hebrew name typed on its own keyboard is drawn from right to left: after each letter the caret stands at the left
// end of what is drawn, and the first letter stays at the right end.
TEST_F(PlugIn, TheNameBoxDrawsARightToLeftNameFromTheRight) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  const InFolder inFolder(folder.Path());
  std::vector<VirtualDesktop::Picture> pictures;
  desktop.Run(
      [&] {
        EXPECT_EQ(RunFileDialog({FileDialogMode::kOpen, L"Open", kModels}), std::nullopt);
      },
      [&] {
        desktop.TurnTo("Open");
        // Each key changes what the box shows once.
        std::vector<uint8_t> shown = EmptyNameBox(desktop);
        TypeShalom(desktop, [&] {
          pictures.push_back(ChangedPicture(desktop, kNameArea, shown));
          shown = AreaOf(pictures.back(), kNameArea);
        });
        desktop.Do("key Escape");
      });
  ASSERT_EQ(pictures.size(), 4U);
  for (size_t letters = 1; letters <= pictures.size(); ++letters) {
    const Drawn drawn = DrawnIn(pictures[letters - 1], kNameArea);
    EXPECT_GE(drawn.firstInk, 0) << letters << " letters";
    EXPECT_GE(drawn.caret, 0) << letters << " letters";
    EXPECT_LE(drawn.caret, drawn.firstInk) << letters << " letters";
  }
  const Drawn first = DrawnIn(pictures.front(), kNameArea);
  const Drawn whole = DrawnIn(pictures.back(), kNameArea);
  const int letterWidth = first.lastInk - first.firstInk + 1;
  EXPECT_EQ(AreaOf(pictures.front(), Rect::At(first.firstInk, kNameArea.top, letterWidth, kNameArea.Height())),
            AreaOf(pictures.back(),
                   Rect::At(whole.lastInk - letterWidth + 1, kNameArea.top, letterWidth, kNameArea.Height())))
      << "the first letter is drawn rightmost";
}

// A click puts the caret at the position between whole characters whose caret is drawn nearest: the right end of a
// Hebrew name is its start, and its left end is its end.
TEST_F(PlugIn, AClickInARightToLeftNamePlacesTheCaretWhereThatPositionIsDrawn) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  const InFolder inFolder(folder.Path());
  const std::shared_ptr<Backend> backend = MeasuringBackend();
  // Hebrew letters do not change their shapes: they stand side by side, the first rightmost.
  const std::wstring_view shalom = kShalom;
  const int64_t width = backend->TextWidth(shalom);
  const struct {
    int64_t x;
    std::wstring name;
  } kClicks[] = {
      {width - 1, L"a\u05E9\u05DC\u05D5\u05DD"},
      {width - backend->TextWidth(shalom.substr(0, 1)) + 1, L"\u05E9a\u05DC\u05D5\u05DD"},
      {backend->TextWidth(shalom.substr(3)) + 1, L"\u05E9\u05DC\u05D5a\u05DD"},
      {1, L"\u05E9\u05DC\u05D5\u05DDa"},
  };
  for (const auto& click : kClicks) {
    const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
      TypeShalom(desktop);
      desktop.Click(kNameArea.left + static_cast<int>(click.x), kNameArea.top + kNameArea.Height() / 2);
      desktop.Do("key a Return");
      VirtualDesktop::WaitUntilGone("Save");
    });
    EXPECT_EQ(chosen, folder.Path().wstring() + L"/" + click.name + L".mod") << "clicked at " << click.x;
  }
  // Just before the middle of a flag, which is drawn as one, the caret goes before the flag, never between its halves.
  const std::wstring flags = L"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7";
  const int64_t middle = backend->TextWidth(L"ab") + backend->TextWidth(flags.substr(0, 2)) / 2 - 1;
  const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
    desktop.CopyText(EncodeUtf8(L"ab" + flags));
    desktop.Do("key ctrl+v");
    desktop.Click(kNameArea.left + static_cast<int>(middle), kNameArea.top + kNameArea.Height() / 2);
    desktop.Do("key x Return");
    VirtualDesktop::WaitUntilGone("Save");
  });
  EXPECT_EQ(chosen, folder.Path().wstring() + L"/abx" + flags + L".mod");
}

// The stretches of the selection along the top row of the name box, which no letter reaches, and the caret there.
struct SelectionDrawn {
  std::vector<std::pair<int64_t, int64_t>> stretches;
  int64_t caret = -1;

  friend bool operator==(const SelectionDrawn&, const SelectionDrawn&) = default;
};

SelectionDrawn SelectionIn(const VirtualDesktop::Picture& picture) {
  SelectionDrawn drawn;
  const size_t planeSize = static_cast<size_t>(picture.width) * picture.height;
  for (int x = kNameArea.left; x < kNameArea.right; ++x) {
    const size_t at = static_cast<size_t>(kNameArea.top) * picture.width + x;
    const Colour colour = Colour{picture.planes[at]} << 16 | Colour{picture.planes[planeSize + at]} << 8 |
                          Colour{picture.planes[2 * planeSize + at]};
    const int64_t inBox = x - kNameArea.left;
    if (colour == theme::kText) drawn.caret = inBox;
    if (colour != theme::kPressed) continue;
    if (drawn.stretches.empty() || drawn.stretches.back().second != inBox) drawn.stretches.emplace_back(inBox, 0);
    drawn.stretches.back().second = inBox + 1;
  }
  return drawn;
}

// A selection from Latin into Hebrew is drawn where its characters are: in two stretches, the Latin one from the left
// end, and the first Hebrew letter at the right end of its word. The caret, before the second Hebrew letter, stands at
// that letter's right side, which is the first one's left.
TEST_F(PlugIn, ASelectionInBothDirectionsIsDrawnWhereItsCharactersAre) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  const InFolder inFolder(folder.Path());
  const std::shared_ptr<Backend> backend = MeasuringBackend();
  const std::wstring_view shalom = kShalom;
  const int64_t latin = backend->TextWidth(L"gear ");
  const int64_t hebrewEnd = latin + backend->TextWidth(shalom);
  const int64_t secondLetterEnd = hebrewEnd - backend->TextWidth(shalom.substr(0, 1));
  const SelectionDrawn expected{{{0, latin}, {secondLetterEnd + 1, hebrewEnd}}, secondLetterEnd};
  SelectionDrawn drawn;
  desktop.Run(
      [&] {
        EXPECT_EQ(RunFileDialog({FileDialogMode::kOpen, L"Open", kModels}), std::nullopt);
      },
      [&] {
        desktop.TurnTo("Open");
        desktop.CopyText(EncodeUtf8(L"gear " + std::wstring(shalom) + L" x"));
        desktop.Do("key ctrl+v Home shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right");
        // The keys are painted one after the other: the picture is looked at until the last has been.
        for (int look = 0; look < 100 && drawn != expected; ++look) {
          desktop.Do("sleep 0.05");
          drawn = SelectionIn(desktop.Screenshot());
        }
        desktop.Do("key Escape");
      });
  EXPECT_EQ(drawn.stretches, expected.stretches);
  EXPECT_EQ(drawn.caret, expected.caret);
}

// With 600,000 characters in it, the box still takes a click, and keeps them all.
TEST_F(PlugIn, TheNameBoxTakesAHugeTextPastedTwiceAndAClickInIt) {
  VirtualDesktop desktop;
  const std::string text = LongName(300'000);
  std::string copied;
  desktop.Run(
      [&] {
        EXPECT_EQ(RunFileDialog({FileDialogMode::kOpen, L"Open", kModels}), std::nullopt);
      },
      [&] {
        desktop.TurnTo("Open");
        desktop.CopyText(text);
        desktop.Do("key ctrl+v ctrl+v");
        desktop.Click(150, 294);
        desktop.Do("key ctrl+a ctrl+c");
        // Escape would end a paste that is still under way.
        for (int look = 0; look < 100 && copied != text + text; ++look) copied = desktop.ClipboardText();
        desktop.Do("key Escape");
      });
  EXPECT_TRUE(copied == text + text);
}

TEST_F(PlugIn, FollowsAResizeAndServesTheLastCopyAfterTheDialogHasGone) {
  VirtualDesktop desktop;
  const std::wstring text = std::wstring(400'000, L'x') + L"\tµ\r\n";
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(dialog.SetClipboardText(L"replaced"));
  EXPECT_TRUE(dialog.SetClipboardText(text));
  desktop.Run([&] { EXPECT_EQ(dialog.RunModal(), DialogResult::kOk); },
              [&] {
                desktop.TurnTo("Plain");
                desktop.Do("windowsize --sync " + desktop.WindowId() + " 444 333");
                desktop.Do("key Return");
              });
  EXPECT_TRUE(dialog.ClientSize() == (Size{444, 333}));
  EXPECT_TRUE(desktop.ClipboardText() == std::string(400'000, 'x') + "\tµ\r\n");
}

// Owners hand long texts over in pieces: xclip those of more than a megabyte, the plug-in those of more than 256 KiB.
// Beyond 16 MiB a text is refused.
TEST_F(PlugIn, TakesTextsThatComeInPiecesUpToALimit) {
  VirtualDesktop desktop;
  ASSERT_TRUE(dialog.Create());
  const std::string pieces = LongName(3'000'000) + "µ";
  desktop.CopyText(pieces);
  EXPECT_TRUE(dialog.ClipboardText() == std::wstring(pieces.begin(), pieces.end() - 2) + L"µ");
  desktop.CopyText(std::string(size_t{16} << 20, 'x'));
  EXPECT_EQ(dialog.ClipboardText().value_or(L"").size(), size_t{16} << 20);
  desktop.CopyText(std::string((size_t{16} << 20) + 1, 'x'));
  EXPECT_EQ(dialog.ClipboardText(), std::nullopt);
  // The rest of a refused text is taken all the same, or the owner would wait for that before it answers again.
  desktop.CopyText(std::string(size_t{20} << 20, 'x'));
  EXPECT_EQ(dialog.ClipboardText(), std::nullopt);
  EXPECT_EQ(desktop.ClipboardText().size(), size_t{20} << 20);
  const std::wstring ours(1'000'000, L'µ');
  EXPECT_TRUE(dialog.SetClipboardText(ours));
  EXPECT_TRUE(dialog.ClipboardText() == ours);
}

// Texts that are not UTF-8 are read as Latin-1, as the type STRING is, byte by byte where a character is malformed.
TEST_F(PlugIn, ReadsLatin1WhereTheTextIsNoUtf8) {
  VirtualDesktop desktop;
  ASSERT_TRUE(dialog.Create());
  const struct {
    std::string bytes;
    std::string type;
    std::wstring text;
  } kCases[] = {
      {"caf\xE9 \xC3\xA9", "UTF8_STRING", L"caf\u00E9 \u00E9"},
      {"caf\xE9 \xC3\xA9", "STRING", L"caf\u00E9 \u00C3\u00A9"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98", "UTF8_STRING", L"\U0001F600\u00F0\u009F\u0098"},
  };
  for (const auto& [bytes, type, text] : kCases) {
    desktop.CopyText(bytes, type);
    EXPECT_EQ(dialog.ClipboardText(), text) << type;
  }
}

// An owner that takes a second over each piece, which is less than a piece may take, would hold a paste of 30 pieces
// for half a minute.
constexpr int kSlowPieces = 30;
constexpr std::chrono::milliseconds kSlowPace{1000};

void StartSlowPaste(const VirtualDesktop& desktop, const test::PacedClipboardOwner& owner) {
  desktop.Do("key ctrl+v");
  while (owner.PiecesTaken() < 2) desktop.Do("sleep 0.05");
}

TEST_F(PlugIn, TheUserCanEndADialogWhileAPasteComesSlowly) {
  VirtualDesktop desktop;
  const std::function<void()> endings[] = {[&] { desktop.Do("key Escape"); }, [&] { desktop.AskToClose(); },
                                           [&] { desktop.Do("windowclose " + desktop.WindowId()); },
                                           [&] { desktop.Do("windowkill " + desktop.WindowId()); }};
  for (const auto& ending : endings) {
    const test::PacedClipboardOwner owner(kSlowPieces, kSlowPace);
    int takenWhenEnded = 0;
    desktop.Run(
        [&] {
          EXPECT_EQ(RunFileDialog({FileDialogMode::kSave, L"Save", kModels}), std::nullopt);
          takenWhenEnded = owner.PiecesTaken();
        },
        [&] {
          desktop.TurnTo("Save");
          StartSlowPaste(desktop, owner);
          ending();
        });
    EXPECT_LT(takenWhenEnded, kSlowPieces / 2);
    if (&ending == endings) owner.WaitForTheEnd();  // it is not left in the transfer for good
  }
}

TEST_F(PlugIn, APasteThatComesSlowlyEndsOnItsOwn) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  const test::PacedClipboardOwner owner(kSlowPieces, kSlowPace);
  const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
    StartSlowPaste(desktop, owner);
    desktop.Do("type '" + (folder.Path() / "Gear").string() + "'");
    desktop.Do("key Return");
    VirtualDesktop::WaitUntilGone("Save");
  });
  EXPECT_LT(owner.PiecesTaken(), kSlowPieces);
  EXPECT_EQ(chosen, (folder.Path() / "Gear.mod").wstring());
}

// Presses that come while a paste is under way paste its text too, without a wait of their own.
TEST_F(PlugIn, PastesAskedForDuringAPasteTakeItsText) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  const test::PacedClipboardOwner owner(4, std::chrono::milliseconds(250));
  const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
    desktop.Do("type '" + folder.Path().string() + "/'");
    desktop.Do("key ctrl+v ctrl+v shift+Insert Return");
    VirtualDesktop::WaitUntilGone("Save");
  });
  EXPECT_EQ(owner.Requests(), 1);
  EXPECT_EQ(chosen, (folder.Path() / "aaaaaaaaaaaa.mod").wstring());
}

// The box's own copy or cut, pressed while a paste is under way, is what the presses after it paste.
TEST_F(PlugIn, APasteAfterTheBoxsOwnCopyBringsThatCopy) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  for (const char* keys : {"ctrl+v shift+Left ctrl+c End ctrl+v", "ctrl+v shift+Left ctrl+x ctrl+v ctrl+v"}) {
    const test::PacedClipboardOwner owner(4, std::chrono::milliseconds(250));
    const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
      desktop.Do("type '" + folder.Path().string() + "/'");
      desktop.Do("key " + std::string(keys) + " Return");
      VirtualDesktop::WaitUntilGone("Save");
    });
    EXPECT_EQ(chosen, (folder.Path() / "aaaaa.mod").wstring()) << keys;
  }
}

// What is saved is what the box showed: a new name with a character that shows as nothing is refused, and a key of
// half a surrogate pair, which in a name would stand for a byte, types nothing.
TEST_F(PlugIn, ANewNameIsSavedAsTheBoxShowsIt) {
  VirtualDesktop desktop;
  const test::TemporaryFolder folder;
  const std::optional<std::wstring> chosen = NameSaved(desktop, [&] {
    desktop.Do("type '" + (folder.Path() / "ab").string() + "'");
    for (const char* hidden : {"U202E", "U200B", "U2028", "UFEFF"}) {
      desktop.Do("key " + std::string(hidden));
      desktop.Do("type cd");
      desktop.Do("key Return BackSpace BackSpace BackSpace");  // the dialog stays and the name is mended
    }
    desktop.Do("key UDC80 UD800 UDFFF");
    desktop.Do("type cd");
    desktop.Do("key Return");
  });
  EXPECT_EQ(chosen, (folder.Path() / "abcd.mod").wstring());
}

TEST_F(PlugIn, ADialogIsCancelledWhenItsWindowOrTheServerGoes) {
  VirtualDesktop desktop;
  const std::function<void()> mishaps[] = {[&] { desktop.Do("windowclose " + desktop.WindowId()); },
                                           [&] { desktop.Do("windowkill " + desktop.WindowId()); },
                                           [&] { desktop.StopServer(); }};
  for (const auto& mishap : mishaps) {
    desktop.Run(
        [&] {
          EXPECT_EQ(RunFileDialog({FileDialogMode::kOpen, L"Open", kModels}), std::nullopt);
        },
        [&] {
          desktop.TurnTo("Open");
          mishap();
        });
  }
}

// The dialog below stays, and takes input again.
TEST_F(PlugIn, OnlyTheDialogWhoseWindowIsDestroyedEnds) {
  class Opener : public Dialog {
   public:
    Opener() : Dialog({L"Plain", {200, 100}}) {}

   private:
    void OnOK() override {
      if (std::exchange(opened_, true)) return Dialog::OnOK();
      EXPECT_EQ(RunFileDialog({FileDialogMode::kOpen, L"Open", kModels}), std::nullopt);
    }
    bool opened_ = false;
  } opener;
  VirtualDesktop desktop;
  desktop.Run([&] { EXPECT_EQ(opener.RunModal(), DialogResult::kOk); },
              [&] {
                desktop.TurnTo("Plain");
                desktop.Do("key Return");
                desktop.TurnTo("Open");
                desktop.Do("windowclose " + desktop.WindowId());
                VirtualDesktop::WaitUntilGone("Open");
                desktop.TurnTo("Plain");
                desktop.Do("key Return");
              });
}

TEST_F(PlugIn, SurvivesLosingTheServerInTheMiddleOfAPaint) {
  struct Saboteur : Window {
    void OnPaint(Painter& painter) override {
      desktop.StopServer();
      for (int i = 0; i < 5000; ++i) {
        painter.Fill(ClientRect(), i);
        painter.Text(ClientRect(), std::to_wstring(i), kBlack);
        painter.FillClip(std::vector<Colour>(size_t{30} * 20));
      }
    }
    VirtualDesktop desktop;
  } saboteur;
  ASSERT_TRUE(dialog.Create());
  saboteur.Attach(dialog, Rect{0, 0, 30, 20});
  EXPECT_EQ(dialog.RunModal(), DialogResult::kCancel);
}

TEST_F(PlugIn, TwoThreadsShowDialogsSideBySideAndAreWokenByASend) {
  VirtualDesktop desktop;
  const auto showUntilTold = [] {
    Dialog own({L"Plain", {200, 100}});
    StaticText label;
    ASSERT_TRUE(own.Create());
    label.Attach(own, own.ClientRect());
    const std::jthread sender([&, mailbox = Mailbox::OfThisThread()] {
      for (int i = 0; i < 200; ++i) mailbox->Send([&] { label.SetText(std::to_wstring(i)); });
      mailbox->Send([&] { own.EndDialog(DialogResult::kOk); });
    });
    EXPECT_EQ(own.RunModal(), DialogResult::kOk);
  };
  desktop.Run(showUntilTold, showUntilTold);
}

int errorsOfTheApplication = 0;

// In a process of its own, because the plug-in chains to the handler that it finds when it is first used.
TEST_F(PlugIn, PassesTheApplicationsXErrorsOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto countErrors = [&] {
    const VirtualDesktop desktop;
    XSetErrorHandler([](Display*, XErrorEvent*) { return ++errorsOfTheApplication; });
    if (!dialog.Create()) return 0;
    dialog.Destroy();
    Display* display = XOpenDisplay(nullptr);
    XMapWindow(display, None);
    XCloseDisplay(display);
    return errorsOfTheApplication;
  };
  EXPECT_EXIT(_exit(countErrors()), testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace kov::pat::ui
