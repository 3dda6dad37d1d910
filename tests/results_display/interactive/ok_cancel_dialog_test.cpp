/*
 * Checks the dialog that holds a context view beside an image tab and its buttons. Its flags
 * choose between a tabbed and a single-page layout, its size follows the dragged edge down to a
 * minimum, and requests to lock it are counted. Files chosen with Open go to the image tab or end
 * in a message box. The layout tests compare exact pixels, which derive from the context size in
 * the configuration.
 */
#include "results_display/interactive/ok_cancel_dialog.h"

#include <filesystem>
#include <fstream>

#include "interactive_fixture.h"
#include "platform/ui/controls/list_view.h"
#include "support/temporary_folder.h"

namespace kov::pat {
namespace {

using ui::Rect;
using ui::Size;

using OkCancelDialog = InteractiveTest;

// Takes the OK button as the reference and expects Cancel, Open and the close box to agree with
// it, so a control left out of the locking fails the test.
bool IsIdle(COkCancelInteractiveDialog& dialog) {
  const bool buttons = dialog.OkButton().IsEnabled();
  EXPECT_EQ(dialog.CancelButton().IsEnabled(), buttons);
  EXPECT_EQ(dialog.OpenButton().IsEnabled(), buttons);
  EXPECT_EQ(dialog.IsCloseBoxEnabled(), buttons);
  return buttons;
}

TEST_F(OkCancelDialog, CountsTheRequestsToDisableIt) {
  OpenDialog(0);
  // If this surplus call were counted, the two requests and one withdrawal below would already
  // unlock the dialog.
  dialog.EnableCloseBox(true);  // nothing to withdraw
  dialog.EnableCloseBox(false);
  dialog.EnableCloseBox(false);
  dialog.EnableCloseBox(true);
  EXPECT_FALSE(IsIdle(dialog));
  // While one request is still open, neither the close box nor Escape may close the dialog.
  desktop.ClickCloseBox();
  desktop.Press(ui::Key::kEscape);
  EXPECT_TRUE(dialog.IsVisible());
  dialog.EnableCloseBox(true);
  EXPECT_TRUE(IsIdle(dialog));
  desktop.ClickCloseBox();
  EXPECT_FALSE(dialog.IsVisible());
  // Closing by the box counts as not accepting.
  EXPECT_FALSE(dialog.Accepted());
}

TEST_F(OkCancelDialog, LaysOutTheTabsBesideTheButtons) {
  OpenDialog(0);
  // The context is 225 x 195 pixels.
  EXPECT_EQ(dialog.TabControl().Bounds(), (Rect{5, 5, 240, 231}));
  // The frame is as large as the context: 235 - 10 = 225 and 226 - 31 = 195.
  EXPECT_EQ(dialog.FrameWindow().Bounds(), (Rect{10, 31, 235, 226}));
  EXPECT_EQ(view.Bounds(), (Rect{0, 0, 225, 195}));
  EXPECT_EQ(view.Id(), 300);
  EXPECT_EQ(dialog.OkButton().Bounds().left, 252);
  EXPECT_TRUE(dialog.OpenButton().IsShowing());
  EXPECT_EQ(desktop.SurfaceOf(dialog).ShownFrame().title, L"Interactive");
  EXPECT_EQ(dialog.TabControl().Titles(), (std::vector<std::wstring>{L"Context", L"Image"}));
  // The width is the context's 225 plus 30 and 75, so 330. The height is 236, which is 5 below the
  // tabs, plus the 20 of the grip, so 256.
  EXPECT_EQ(dialog.ClientSize(), (Size{225 + 30 + 75, 236 + 20}));
  EXPECT_EQ(dialog.MinimumSize(), dialog.ClientSize());
  EXPECT_EQ(dialog.SizeGrip().Bounds(), Rect::At(0, 236, 330, 20));

  EXPECT_TRUE(view.IsShowing());
  EXPECT_FALSE(Tab().IsShowing());
  desktop.Click(dialog.TabControl(), dialog.TabControl().TabRect(1).Centre());
  EXPECT_FALSE(view.IsShowing());
  EXPECT_TRUE(Tab().IsShowing());
  // The image tab takes the same area as the context, so changing tabs moves nothing else.
  EXPECT_EQ(Tab().ClientSize(), (Size{225, 195}));
}

TEST_F(OkCancelDialog, ChoosesItsLayoutFromTheFlags) {
  // Selection mode suppresses the Open button even with showOpen set, and without a flag for tabs
  // showOpen alone gives the single page, which has no Open button either.
  const struct {
    COkCancelInteractiveDialog::Configuration flags;
    std::vector<std::wstring> titles;  // none in the single-page layout
    bool open;
  } cases[] = {
      {{.tabbed = true, .showOpen = true, .selectionMode = true}, {L"Sel. Operation", L"Results"}, false},
      {{.hideOpen = true}, {L"Context", L"Image"}, false},
      {{.tabbed = true}, {L"Context", L"Image"}, false},
      {{.showOpen = true}, {}, false},
  };
  for (const auto& [flags, titles, open] : cases) {
    COkCancelInteractiveDialog shown;
    shown.configuration = flags;
    shown.configuration.contextView = &view;
    shown.configuration.contextSize = {100, 50};
    ASSERT_TRUE(shown.Create());
    EXPECT_EQ(shown.TabControl().Titles(), titles);
    EXPECT_EQ(shown.TabControl().IsAttached(), !titles.empty());
    EXPECT_EQ(shown.OpenButton().IsVisible(), open);
    // The frame exists only in the tabbed layouts, so code that asks for it must expect null in
    // the single page.
    EXPECT_EQ(shown.Frame() != nullptr, !titles.empty());
    if (titles.empty()) {
      // The context size is scaled by 1.5 and 1.625, as 150 x 120 becomes 225 x 195 in the test
      // above: 100 gives 150, and 50 gives 81.25, cut to 81.
      EXPECT_EQ(shown.ClientSize(), (Size{150 + 11 + 75, 81}));
    }
  }
}

TEST_F(OkCancelDialog, FollowsTheDraggedEdge) {
  OpenDialog(0);
  // Brings the image tab to the front, whose size is checked after each drag.
  desktop.Click(dialog.TabControl(), dialog.TabControl().TabRect(1).Centre());
  const Rect tabs = dialog.TabControl().Bounds();
  const Rect ok = dialog.OkButton().Bounds();
  const Rect grip = dialog.SizeGrip().Bounds();
  const Size size = dialog.ClientSize();

  desktop.Resize({size.width + 40, size.height}, ui::SizingEdge::kRight);
  // The buttons keep their distance from the right edge, and the tabs and the grip take up the 40
  // pixels: 225 + 40 = 265 for the image.
  EXPECT_EQ(dialog.OkButton().Bounds(), ok.Moved({40, 0}));
  EXPECT_EQ(dialog.TabControl().Bounds().Width(), tabs.Width() + 40);
  EXPECT_EQ(dialog.SizeGrip().Bounds(), (Rect{grip.left, grip.top, grip.right + 40, grip.bottom}));
  EXPECT_EQ(Tab().ClientSize(), (Size{265, 195}));

  desktop.Resize({size.width + 40, size.height + 30}, ui::SizingEdge::kBottom);
  // A taller window leaves the buttons at their height; the extra 30 pixels go to the tabs.
  EXPECT_EQ(dialog.OkButton().Bounds(), ok.Moved({40, 0}));
  EXPECT_EQ(dialog.TabControl().Bounds().Height(), tabs.Height() + 30);
  EXPECT_EQ(dialog.SizeGrip().Bounds(), (Rect{grip.left, grip.top + 30, grip.right + 40, grip.bottom + 30}));

  // Far below the minimum, so the dialog returns to the size it opened with.
  desktop.Resize({10, 10}, ui::SizingEdge::kTopLeft);
  EXPECT_EQ(dialog.ClientSize(), size);
}

TEST_F(OkCancelDialog, TellsWhyAChosenFileCannotBeShown) {
  const test::TemporaryFolder folder;
  const std::filesystem::path tiff = folder.Path() / "scan.tif";
  // Writes the first four bytes of a little-endian TIFF. The NUL is streamed on its own, because
  // the text before it ends at its terminator.
  std::ofstream(tiff, std::ios::binary) << "II*" << '\0';
  const test::HostImage image = RampImage(30, 20);
  KovImageSave(image, (folder.Path() / "ramp.png").c_str());
  OpenDialog(image);
  // The steps are queued before the click on Open, since that call does not return until the file
  // dialog and the message box are gone.
  desktop.Then([&] {
    // Typing a folder and pressing Enter lists that folder instead of closing the dialog.
    desktop.Type(folder.Path().wstring());
    desktop.Press(ui::Key::kEnter);
    auto& list = desktop.Find<ui::ListView>();
    EXPECT_EQ(desktop.TextsIn(list, list.ItemArea()), (test::Texts{L"ramp.png", L"1 KB"})) << "loadable files first";
    desktop.Type(tiff.filename().wstring());
    desktop.Press(ui::Key::kEnter);
  });
  // Meets the message box that follows the choice of the TIFF. Enter presses its OK and lets the
  // click on Open return.
  desktop.Then([&] {
    EXPECT_EQ(desktop.Top().Text(), L"File access error.");
    EXPECT_EQ(desktop.TextsIn(desktop.Top()),
              (test::Texts{L"The file is not a valid PNG, JPEG, uncompressed BMP", L"or 8-bit PGM image.", L"OK"}));
    EXPECT_TRUE(Tab().IsShowing()) << "the empty tab is behind the message";
    desktop.Press(ui::Key::kEnter);
  });
  desktop.ClickButton(L"Open...");
  EXPECT_EQ(desktop.Top().Text(), L"Interactive");
  // The image shown before is gone as well: a failed load leaves the tab empty.
  EXPECT_EQ(Tab().ImageWindow(), nullptr);
}

TEST_F(OkCancelDialog, ShowsTheResultsBelowTheImage) {
  const test::HostImage image = RampImage(30, 20);
  OpenDialog(image, true);
  CResultControl* results = dialog.Frame()->ResultsPane();
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(Session().GetResultsControl(), results);
  EXPECT_TRUE(Session().NeedsResults(std::array<int64_t, 1>{0}.data()));
  // The image tab keeps two thirds of the frame's height, 2 x 195 / 3 = 130, and the results pane
  // lies below it.
  EXPECT_EQ(Tab().Bounds().Height(), 2 * 195 / 3);
  EXPECT_EQ(Tab().ImageSize(), (Size{30, 20}));
  dialog.Destroy();
  // The pane goes with the dialog, so the session must not hand out its address any longer.
  EXPECT_EQ(Session().GetResultsControl(), nullptr);
  EXPECT_EQ(Session().Dialog(), nullptr);
}

}  // namespace
}  // namespace kov::pat
