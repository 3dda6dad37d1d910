/*
 * Runs the file dialog over real files in a temporary folder and checks what it lists, which names
 * it refuses and which path it hands back. The fixture makes the files and enters the folder
 * before a test queues its user steps; Run then plays them and returns the chosen path, or nullopt
 * after a cancel. Steps that answer a question or read a warning are queued apart from the one
 * that brings it up. The working folder belongs to the whole process, so the fixture puts the
 * former one back.
 */
#include "platform/ui/file_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "host/host_api.h"
#include "platform/ui/controls/choice_box.h"
#include "platform/ui/controls/line_edit.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/popup_menu.h"
#include "platform/ui/theme.h"
#include "support/desktop/scripted_desktop.h"
#include "support/temporary_folder.h"

namespace kov::pat::ui {
namespace {

namespace fs = std::filesystem;
using test::Texts;

class FileDialogTest : public testing::Test {
 protected:
  FileDialogTest() {
    fs::create_directory(root / "zone");
    // Two names match the first filter's patterns, one in capitals; the others are for the second
    // filter, hidden, not valid UTF-8 or in a subfolder. Each file holds one byte, which the list
    // shows as 1 KB.
    for (const char* name : {"b.mod", "A.KMO", "c.txt", ".hidden.mod", "\xFF.mod", "zone/inner.mod"}) {
      std::ofstream(root / name) << "x";
    }
    fs::current_path(root);
  }
  // The body runs before the members are destroyed, so the process has left the temporary folder
  // by the time that folder goes.
  ~FileDialogTest() override { fs::current_path(formerFolder); }

  // Patterns ignore case, as A.KMO is listed under *.kmo. The first pattern of the chosen filter
  // supplies the extension for a saved name that has none.
  static constexpr FileFilter kFilters[] = {{L"Models", L"*.mod;*.kmo"}, {L"Notes", L"*.txt"}};

  static std::optional<std::wstring> Run(FileDialogMode mode) { return RunFileDialog({mode, L"Title", kFilters}); }
  // Selects the old text first, so that the typed name replaces it. The keys go to whatever has
  // the focus, so the name box must have it.
  void Enter(std::wstring_view name) {
    desktop.Press(L'a', kControl);
    desktop.Type(name);
    desktop.Press(Key::kEnter);
  }

  const fs::path formerFolder = fs::current_path();
  test::TemporaryFolder folder;
  // Resolves symbolic links, so that expected paths agree with those built from the working
  // folder, which the system reports resolved.
  const fs::path root = fs::canonical(folder.Path());
  test::ScriptedDesktop desktop;
};

TEST_F(FileDialogTest, ListsFoldersAndMatchingFilesAndOpensByDoubleClick) {
  desktop.Then([&] {
    auto& list = desktop.Find<ListView>();
    // Folders come first and have no size. c.txt fails the filter, and .hidden.mod is left out
    // although it matches.
    EXPECT_EQ(desktop.TextsIn(list, list.ItemArea()),
              (Texts{L"zone", L"A.KMO", L"1 KB", L"b.mod", L"1 KB", L"\uFFFD.mod", L"1 KB"}));
    desktop.DoubleClick(list, list.CellRect(0, 0).Centre());
    desktop.ClickButton(L"Up");
    desktop.Click(list, list.CellRect(0, 0).Centre());
    desktop.Press(Key::kEnter);
    // Enter on the folder has opened it again, so the first row is now inner.mod and the same
    // double click ends the dialog.
    desktop.DoubleClick(list, list.CellRect(0, 0).Centre());
  });
  EXPECT_EQ(Run(FileDialogMode::kOpen), (root / "zone/inner.mod").wstring());
  EXPECT_EQ(fs::current_path(), root);
}

// A name that is no UTF-8 shows its stray bytes as replacement characters, and is handed back as its own bytes.
TEST_F(FileDialogTest, ListsNamesThatAreNoUtf8AndHandsBackTheirBytes) {
  fs::create_directory(root / "caf\xE9");
  // 0xC3 opens a two-byte sequence that the bracket cannot continue, so that one byte is replaced
  // and the bracket stays.
  std::ofstream(root / "caf\xE9" / "\xC3(.mod") << "x";
  desktop.Then([&] {
    auto& list = desktop.Find<ListView>();
    EXPECT_EQ(desktop.TextsIn(list, list.ItemArea()),
              (Texts{L"caf\uFFFD", L"zone", L"A.KMO", L"1 KB", L"b.mod", L"1 KB", L"\uFFFD.mod", L"1 KB"}));
    desktop.DoubleClick(list, list.CellRect(0, 0).Centre());
    EXPECT_EQ(desktop.TextsIn(list, list.ItemArea()), (Texts{L"\uFFFD(.mod", L"1 KB"}));
    desktop.Click(list, list.CellRect(0, 0).Centre());
    // The shown text has lost the byte behind U+FFFD, so the path handed back cannot be made from
    // this text alone.
    EXPECT_EQ(desktop.Find<LineEdit>().Text(), L"\uFFFD(.mod");
    desktop.Press(Key::kEnter);
  });
  const std::optional<std::wstring> chosen = Run(FileDialogMode::kOpen);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(EncodeFileName(*chosen), (root / "caf\xE9" / "\xC3(.mod").native());
}

TEST_F(FileDialogTest, StaysOpenForAMissingFileOrFolder) {
  desktop.Then([&] { Enter(L"missing.mod"); });
  desktop.Then([&] {
    EXPECT_TRUE(desktop.Find(L"This file does not exist.").IsShowing());
    desktop.ClickButton(L"Cancel");
  });
  EXPECT_EQ(Run(FileDialogMode::kOpen), std::nullopt);

  desktop.Then([&] { Enter(L"missing/new.mod"); });
  // Naming an existing folder opens it instead of saving, so new.bin lands in zone. Its own
  // extension is kept and no .mod is added.
  desktop.Then([&] { Enter((root / "zone").wstring()); });
  desktop.Then([&] { Enter(L"new.bin"); });
  EXPECT_EQ(Run(FileDialogMode::kSave), (root / "zone/new.bin").wstring());
}

TEST_F(FileDialogTest, SavingAddsTheExtensionAndAsksBeforeReplacing) {
  // The name becomes b.mod, which exists, so this brings up the question. After No the dialog is
  // still open with the name in place, and Save asks again.
  desktop.Then([&] { Enter(L"b"); });
  desktop.Then([&] { desktop.Press(Key::kEnter); });  // the default is No
  desktop.Then([&] { desktop.ClickButton(L"Save"); });
  desktop.Then([&] { desktop.ClickButton(L"Yes"); });
  EXPECT_EQ(Run(FileDialogMode::kSave), (root / "b.mod").wstring());
}

TEST_F(FileDialogTest, ListsAndSavesWhatTheChosenFilterAsksFor) {
  desktop.Then([&] {
    auto& list = desktop.Find<ListView>();
    auto& filter = desktop.Find<ChoiceBox>();
    EXPECT_EQ(desktop.TextsIn(filter), (Texts{L"Models (*.mod;*.kmo)"}));
    desktop.Click(filter);
    auto& menu = desktop.Find<PopupMenu>();
    EXPECT_EQ(desktop.TextsIn(menu), (Texts{L"Models (*.mod;*.kmo)", L"Notes (*.txt)"}));
    desktop.Click(menu, menu.ItemRect(1).Centre());
    EXPECT_EQ(desktop.TextsIn(list, list.ItemArea()), (Texts{L"zone", L"c.txt", L"1 KB"}));
    // The filter has the focus once the menu is gone, and the arrows switch it without opening the
    // menu. Models gives seven texts: one for zone and two for each of three files.
    desktop.Press(Key::kUp);
    EXPECT_EQ(desktop.TextsIn(list, list.ItemArea()).size(), 7U);
    desktop.Press(Key::kDown);
    EXPECT_EQ(desktop.TextsIn(filter), (Texts{L"Notes (*.txt)"}));
    desktop.Click(desktop.Find<LineEdit>());
    desktop.Type(L"plan");
    desktop.Press(Key::kEnter);
  });
  EXPECT_EQ(Run(FileDialogMode::kSave), (root / "plan.txt").wstring());
}

TEST_F(FileDialogTest, TheMenuOfALongFilterFitsTheDialog) {
  static constexpr FileFilter kLongFilters[] = {
      {L"Models", L"*.mod"},
      {L"Image File", L"*.raw;*.img;*.kim;*.tif;*.tiff;*.bmp;*.jp2;*.jpc;*.j2k;*.j2c;*.jpg;*.jpeg;*.jpe"}};
  desktop.Then([&] {
    ASSERT_EQ(desktop.Top().ClientSize().width, 510);
    desktop.Click(desktop.Find<ChoiceBox>());
    const auto& menu = desktop.Find<PopupMenu>();
    EXPECT_GE(menu.Bounds().left, 0);
    EXPECT_EQ(menu.Bounds().right, 510);
    // The border must still show in the last column beside the long entry, so its text has to be
    // shortened and not drawn past the edge.
    EXPECT_EQ(desktop.PixelAt(menu, {menu.ClientSize().width - 1, menu.ItemRect(1).Centre().y}), theme::kBorder);
    const Texts shown = desktop.TextsIn(menu);
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_TRUE(shown[1].starts_with(L"Image File (*.raw;") && shown[1].ends_with(L"..."));
    desktop.Press(Key::kEscape);
    desktop.ClickButton(L"Cancel");
  });
  EXPECT_EQ(RunFileDialog({FileDialogMode::kOpen, L"Title", kLongFilters}), std::nullopt);
}

TEST_F(FileDialogTest, UpClimbsToTheNearestFolderThatIsLeft) {
  fs::create_directories(root / "zone/deep/deeper");
  desktop.Then([&] {
    Enter((root / "zone/deep/deeper").wstring());
    // The parent of deeper and zone itself both vanish, so one click on Up must pass over them and
    // land in root, where b.mod is found.
    fs::remove_all(root / "zone");
    desktop.ClickButton(L"Up");
    desktop.Click(desktop.Find<LineEdit>());
    Enter(L"b.mod");
  });
  EXPECT_EQ(Run(FileDialogMode::kOpen), (root / "b.mod").wstring());
}

// The warning is about the name that was given last.
TEST_F(FileDialogTest, TheWarningGoesWhenTheNameChanges) {
  const std::function<void()> changes[] = {
      [&] { desktop.Press(Key::kBackspace); },
      [&] {
        desktop.Press(L'a', kControl);
        desktop.Press(Key::kDelete);
      },
      [&] { desktop.Type(L"x"); },
      [&] {
        auto& list = desktop.Find<ListView>();
        desktop.Click(list, list.CellRect(1, 0).Centre());
      },
  };
  for (const auto& change : changes) {
    desktop.Then([&] { Enter(L"missing.mod"); });
    desktop.Then([&] {
      // Found by its text, so it has to be looked up before the change, which empties the text but
      // leaves the window.
      const Window& warning = desktop.Find(L"This file does not exist.");
      EXPECT_EQ(desktop.TextsIn(warning), (Texts{L"This file does not exist."}));
      change();
      EXPECT_EQ(desktop.TextsIn(warning), Texts{});
      desktop.ClickButton(L"Cancel");
    });
    EXPECT_EQ(Run(FileDialogMode::kOpen), std::nullopt);
  }
}

// What the system would take otherwise than it is shown, or not at all, is refused with a warning. A name is pasted, as
// the box takes any character that way.
TEST_F(FileDialogTest, RefusesNamesThatNoFileCanHave) {
  constexpr std::wstring_view kControlWarning = L"A file name cannot hold a control character.";
  constexpr std::wstring_view kTooLongWarning = L"This name is too long.";
  const std::wstring longest(251, L'n');  // 255 bytes with ".mod"
  std::wstring deepPath;                  // over 4096 bytes in all
  // Each part has 200 bytes, well under 255, so it is the sum of 21 times 201, which is 4221, that
  // breaks the limit.
  for (int level = 0; level < 21; ++level) deepPath += std::wstring(200, L'd') + L"/";
  const struct {
    FileDialogMode mode;
    // Built with an explicit length where it holds a null, as a plain literal would end there. Cut
    // at the null, b.mod would name an existing file and zone a folder, so a dialog that
    // overlooked the null would accept them.
    std::wstring name;
    std::wstring_view warning;
  } kCases[] = {
      {FileDialogMode::kSave, std::wstring(L"abc\0def", 7), kControlWarning},
      {FileDialogMode::kOpen, std::wstring(L"b.mod\0x", 7), kControlWarning},
      {FileDialogMode::kSave, std::wstring(L"zone\0", 5), kControlWarning},
      {FileDialogMode::kSave, L"tab\there", kControlWarning},
      {FileDialogMode::kSave, L"new\x7F", kControlWarning},
      {FileDialogMode::kSave, L"new\x9F", kControlWarning},
      // Characters that show as nothing and join no letters.
      {FileDialogMode::kSave, L"abc\u202Edom", kControlWarning},
      {FileDialogMode::kSave, L"ab\u061Cc", kControlWarning},
      {FileDialogMode::kSave, L"ab\u200Bc", kControlWarning},
      {FileDialogMode::kSave, L"ab\u200Fc", kControlWarning},
      {FileDialogMode::kSave, L"ab\u2028c", kControlWarning},
      {FileDialogMode::kSave, L"ab\u2029c", kControlWarning},
      {FileDialogMode::kSave, L"ab\u2066c\u2069", kControlWarning},
      {FileDialogMode::kSave, L"\uFEFFabc", kControlWarning},
      {FileDialogMode::kSave, L"ab\u00ADc", kControlWarning},
      {FileDialogMode::kSave, L"abc\uFDD0", kControlWarning},
      {FileDialogMode::kSave, L"abc\uFFFF", kControlWarning},
      {FileDialogMode::kSave, L"abc\U0010FFFE", kControlWarning},
      {FileDialogMode::kSave, L"gear\uFFFC", kControlWarning},
      {FileDialogMode::kSave, L"ge\u034Far", kControlWarning},
      // Joiners and variation selectors where they join or vary nothing.
      {FileDialogMode::kSave, L"gear\u200D", kControlWarning},
      {FileDialogMode::kSave, L"gear\u200C.mod", kControlWarning},
      {FileDialogMode::kSave, L"\u200Dgear", kControlWarning},
      {FileDialogMode::kSave, L"ge \u200Dar", kControlWarning},
      {FileDialogMode::kSave, L"ge\u200D\u200Dar", kControlWarning},
      {FileDialogMode::kSave, L"\uFE0Fgear", kControlWarning},
      {FileDialogMode::kSave, longest + L"n", kTooLongWarning},
      {FileDialogMode::kSave, std::wstring(32768, L'n'), kTooLongWarning},
      {FileDialogMode::kOpen, std::wstring(256, L'n') + L".mod", kTooLongWarning},
      {FileDialogMode::kSave, deepPath + L"x", kTooLongWarning},
  };
  for (const auto& refused : kCases) {
    desktop.Then([&] {
      desktop.Backend().clipboard = EncodeUtf8(refused.name);
      desktop.Press(L'v', kControl);
      desktop.Press(Key::kEnter);
    });
    desktop.Then([&] {
      const Window& shown = desktop.Find(refused.warning);
      EXPECT_EQ(desktop.TextsIn(shown), Texts{std::wstring(refused.warning)}) << EncodeUtf8(refused.name.substr(0, 20));
      desktop.ClickButton(L"Cancel");
    });
    EXPECT_EQ(Run(refused.mode), std::nullopt);
  }
  // The characters of writing are kept: joiners between letters, marks, variation selectors, jamo, tags of flags.
  for (const std::wstring& name : {
           longest,
           std::wstring(L"ab\u200Cc\u0301"),
           std::wstring(L"\U0001F469\u200D\U0001F527"),
           std::wstring(L"\U0001F468\U0001F3FD\u200D\U0001F527"),
           std::wstring(L"\U0001F441\uFE0F\u200D\U0001F5E8\uFE0F"),
           std::wstring(L"1\uFE0F\u20E3"),
           std::wstring(L"\u0915\u094D\u200D\u0937"),
           std::wstring(L"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
           std::wstring(L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"),
           std::wstring(L"\u2764\uFE0F"),
           std::wstring(L"\u1112\u1161\u11AB"),
       }) {
    desktop.Then([&] { Enter(name); });
    // The name comes back unchanged apart from the extension, so an invisible character that was
    // accepted is not stripped either.
    EXPECT_EQ(Run(FileDialogMode::kSave), root.wstring() + L"/" + name + L".mod");
  }
}

// A new name that the box draws as it draws the name of a file in the folder asks whether to replace that file, and
// chooses it; one that it draws otherwise is new.
TEST_F(FileDialogTest, ANameThatLooksLikeAnExistingOneAsksToReplaceThatFile) {
  // The name has a zero width joiner and a variation selector before .txt, neither of which shows.
  // It is outside the Models filter, so the comparison must cover files that are not in the list.
  std::ofstream(root / "gear\xE2\x80\x8D\xEF\xB8\x8F.txt") << "x";
  const struct {
    std::wstring typed;
    std::string replaced;
  } kCases[] = {
      {L"b\uFE0F", "b.mod"},
      {L"b\U000E0062.mod", "b.mod"},
      {L"gear.txt", "gear\xE2\x80\x8D\xEF\xB8\x8F.txt"},
      {L"g\u200Cear.txt", "gear\xE2\x80\x8D\xEF\xB8\x8F.txt"},
  };
  for (const auto& lookalike : kCases) {
    desktop.Then([&] { Enter(lookalike.typed); });
    desktop.Then([&] { desktop.Press(Key::kEnter); });  // No: the dialog stays
    desktop.Then([&] { desktop.ClickButton(L"Save"); });
    desktop.Then([&] { desktop.ClickButton(L"Yes"); });
    // The result is the path of the existing file and not the typed one, which would name a second
    // file that looks the same.
    EXPECT_EQ(Run(FileDialogMode::kSave), DecodeFileName((root / lookalike.replaced).native()))
        << EncodeUtf8(lookalike.typed);
  }
  // The joiner is still invisible, but the extra s shows, so no question comes and the name is
  // returned with its joiner.
  desktop.Then([&] { Enter(L"gear\u200Cs"); });
  EXPECT_EQ(Run(FileDialogMode::kSave), root.wstring() + L"/gear\u200Cs.mod");
}

// Another program may destroy the dialog's window while it asks whether to replace a file.
TEST_F(FileDialogTest, ASaveWhoseWindowIsDestroyedWhileItAsksIsCancelled) {
  const Dialog* saving = nullptr;
  desktop.Then([&] {
    // Taken before Enter, while the file dialog is still the top one; afterwards the question lies
    // above it.
    saving = &desktop.Top();
    Enter(L"b.mod");
  });
  desktop.Then([&] {
    desktop.DestroyWindow(*saving);
    // The answer is Yes, yet the dialog that asked has lost its window, so the result must be a
    // cancel and not b.mod.
    desktop.ClickButton(L"Yes");
  });
  EXPECT_EQ(Run(FileDialogMode::kSave), std::nullopt);
}

}  // namespace
}  // namespace kov::pat::ui
