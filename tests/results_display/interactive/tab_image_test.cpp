/*
 * Drives the image tab of an open dialog through its handlers, simulated mouse input and image
 * files, and checks zoom, readout, selection, scrolling and the session's source and display. The
 * expected intensities follow one rule: a ramp image holds 100 + x + y at the pixels read here.
 * Each test opens the dialog before it asks for the tab, with an image or with 0 for none.
 */
#include "results_display/interactive/tab_image.h"

#include <filesystem>
#include <fstream>

#include "interactive_fixture.h"
#include "results_display/resources/interactive_resources.h"
#include "support/temporary_folder.h"

namespace kov::pat {
namespace {

using ImageTab = InteractiveTest;

// Zoom doubles or halves per step and stops at both ends, which the repeated last text in each
// list checks.
TEST_F(ImageTab, ZoomsInPowersOfTwoBetweenASixteenthAndSixteen) {
  const test::HostImage image = RampImage(40, 30);
  OpenDialog(image);
  CTabImage& tab = Tab();
  EXPECT_EQ(tab.ZoomText(), L"Zoom: 1");
  for (const wchar_t* text : {L"Zoom: 2", L"Zoom: 4", L"Zoom: 8", L"Zoom: 16", L"Zoom: 16"}) {
    tab.OnZoomIn();
    EXPECT_EQ(tab.ZoomText(), text);
  }
  EXPECT_FALSE(tab.ZoomInButton().IsEnabled());
  EXPECT_TRUE(tab.ZoomOutButton().IsEnabled());
  // 40 * 16 by 30 * 16.
  EXPECT_EQ(tab.ImageWindow()->ClientSize(), (ui::Size{640, 480}));
  // Four steps lead from 16 back to 1; the loop after them covers the fractions.
  for (int step = 0; step < 4; ++step) tab.OnZoomOut();
  for (const wchar_t* text : {L"Zoom: 1/2", L"Zoom: 1/4", L"Zoom: 1/8", L"Zoom: 1/16", L"Zoom: 1/16"}) {
    tab.OnZoomOut();
    EXPECT_EQ(tab.ZoomText(), text);
  }
  // 40 / 16 = 2.5 and 30 / 16 = 1.875 are both rounded down.
  EXPECT_EQ(tab.ImageWindow()->ClientSize(), (ui::Size{2, 1}));
  EXPECT_TRUE(tab.ZoomInButton().IsEnabled());
  EXPECT_FALSE(tab.ZoomOutButton().IsEnabled());
}

TEST_F(ImageTab, ReadsThePixelUnderThePointerOnTheEdgesToo) {
  const test::HostImage image = RampImage(40, 30);
  OpenDialog(image);
  // The image is on the second tab. It has to be in front for the mouse to meet its window, unlike
  // in the zoom test, which calls the handlers directly.
  desktop.Find<ui::Tabs>().Choose(1);
  CTabImage& tab = Tab();
  CImageWindow& window = *tab.ImageWindow();
  // Column 0 and row 0 count as inside the image: 100 + 0 + 7 = 107.
  desktop.MouseMove(window, {0, 7});
  EXPECT_EQ(tab.Readout(), L" x: 0   y: 7    I:107");
  EXPECT_EQ(desktop.SurfaceOf(dialog).ShownCursor(), resources::kImageCursor);
  desktop.MouseMove(window, {5, 0});
  EXPECT_EQ(tab.Readout(), L" x: 5   y: 0    I:105");
  tab.OnZoomIn();
  // At zoom 2 the window point (5, 7) is (2.5, 3.5) in the image. The readout keeps the halves,
  // but the pixel read is (2, 3), so 100 + 2 + 3 = 105.
  desktop.MouseMove(window, {5, 7});
  EXPECT_EQ(tab.Readout(), L" x: 2.50   y: 3.50   I:105");
  // The image is shown, with the host's colours, where the tab says.
  EXPECT_EQ(desktop.PixelAt(window, {5, 7}), 105 * 0x010101U);

  // Dragging out to the right shows the width, and the selection ends on the last column. A right click on the way
  // leaves the drag going.
  desktop.MouseDown(window, {10, 10});
  desktop.RightClick(window, {20, 12});
  desktop.MouseMove(window, {400, 20});
  EXPECT_EQ(tab.Readout(), L" x: 40.00   y: 10.00   I:110");  // as read where the button went down
  desktop.MouseUp(window, {400, 20});
  ui::Rect selection;
  tab.Drawing().GetSelectionInImage(selection, tab.Zoom());
  // The right side is 39, the last column of 40, although the readout showed 40.00.
  EXPECT_EQ(selection, (ui::Rect{5, 5, 39, 10}));
  EXPECT_EQ(desktop.SurfaceOf(dialog).ShownCursor(), ui::Cursor{});
}

TEST_F(ImageTab, ScrollsImagesThatBarelyExceedTheFrame) {
  OpenDialog(0);
  CTabImage& tab = Tab();
  const int frame = tab.ImageFrame().ClientSize().width;
  // With so small an excess, a thumb position or a line step could easily move the image too
  // little or too far, so 20 widths just above the frame are tried.
  for (int excess = 1; excess <= 20; ++excess) {
    const test::HostImage image = RampImage(frame + excess, 10);
    ASSERT_TRUE(tab.ShowBuffer(image));
    ui::ScrollBar& bar = tab.HorizontalBar();
    EXPECT_TRUE(bar.IsEnabled());
    EXPECT_FALSE(tab.VerticalBar().IsEnabled());
    bar.onScroll(ui::ScrollCode::kThumbTrack, 1);
    EXPECT_LE(tab.ImageWindow()->Bounds().left, -1) << excess;
    bar.onScroll(ui::ScrollCode::kLineForward, bar.Position());
    // However far the line step goes, it may uncover no more than one page at the right of the
    // frame.
    EXPECT_GE(tab.ImageWindow()->Bounds().right, frame - bar.Range().page) << excess;
    bar.onScroll(ui::ScrollCode::kPageBack, bar.Position());
    EXPECT_EQ(tab.ImageWindow()->Bounds().left, 0) << excess;
  }
}

// Each time after an image that was zoomed and looked at.
TEST_F(ImageTab, AnImageThatCannotBeLoadedLeavesTheTabEmpty) {
  const test::TemporaryFolder folder;
  const std::filesystem::path tiff = folder.Path() / "scan.tif";
  const std::filesystem::path good = folder.Path() / "good.png";
  // The little-endian TIFF signature with nothing after it: recognisable, but not readable. The
  // zero is streamed as a character because a string literal would end at it.
  std::ofstream(tiff, std::ios::binary) << "II*" << '\0';
  const test::HostImage image = RampImage(40, 30);
  KovImageSave(image, good.c_str());
  OpenDialog(0);
  desktop.Find<ui::Tabs>().Choose(1);
  CTabImage& tab = Tab();
  for (const std::filesystem::path& path : {folder.Path() / "missing.png", tiff}) {
    // Leaves a zoomed image with a live readout behind, so that the failing load has something to
    // reset: (10, 10) at zoom 2 is (5, 5), and 100 + 5 + 5 = 110.
    ASSERT_TRUE(tab.LoadImageFile(good.wstring()));
    desktop.Click(tab.ZoomInButton());
    desktop.MouseMove(*tab.ImageWindow(), {10, 10});
    ASSERT_EQ(tab.Readout(), L" x: 5.00   y: 5.00   I:110");
    // Drops the message of the good load, so that the check below sees those of the failing one.
    view.messages.clear();

    EXPECT_FALSE(tab.LoadImageFile(path.wstring()));
    EXPECT_EQ(HostLastError().code, ErrorCode::kFileAccess);
    EXPECT_EQ(tab.ImageWindow(), nullptr);
    EXPECT_EQ(Session().Source(), nullptr);
    EXPECT_EQ(Session().Display(), nullptr);
    EXPECT_EQ(view.messages, std::vector<int>{});
    EXPECT_EQ(tab.ZoomText(), L"Zoom: 1");
    EXPECT_EQ(tab.FileName(), L" File Name:");
    EXPECT_FALSE(tab.ZoomInButton().IsEnabled());
    EXPECT_FALSE(tab.ZoomOutButton().IsEnabled());
    // The button is disabled, so the click must not move the zoom from 1.
    desktop.Click(tab.ZoomOutButton());
    EXPECT_EQ(tab.ZoomText(), L"Zoom: 1");
    desktop.MouseMove(tab.ImageFrame(), {5, 5});
    EXPECT_EQ(desktop.SurfaceOf(dialog).ShownCursor(), ui::Cursor{});
    EXPECT_EQ(tab.Readout(), L" x:0   y:0   I:0");
  }
}

TEST_F(ImageTab, NamesTheSourceAfterTheFileAndForgetsItWhenReleased) {
  const test::TemporaryFolder folder;
  const test::HostImage image = RampImage(8, 6);
  OpenDialog(0);
  CTabImage& tab = Tab();
  // The source's name is the file name up to its first dot, and empty where there is no dot. The
  // label shows the whole file name in both cases.
  for (const auto& [file, name] : {std::pair{"part.one.png", L"part"}, std::pair{"plain", L""}}) {
    const std::filesystem::path path = folder.Path() / file;
    KovImageSave(image, path.c_str());
    ASSERT_TRUE(tab.LoadImageFile(path.wstring()));
    EXPECT_EQ(tab.FileName(), L" File Name: " + path.filename().wstring());
    EXPECT_EQ(Session().Source()->GetName(), name);
    EXPECT_EQ(Session().Display()->owner, &tab);
    // A child of the single pixel (3, 2) reads 100 + 3 + 2 = 105, which shows that the file's
    // content was loaded.
    EXPECT_EQ(test::HostImage(HostBufChild2d(tab.LoadedBuffer(), {3, 2, 1, 1})).At(0, 0), 105);
  }
  // One message for each successful load.
  EXPECT_EQ(view.messages, (std::vector<int>{kImageLoadedMessage, kImageLoadedMessage}));
  tab.ReleaseImage();
  EXPECT_EQ(Session().Source(), nullptr);
  EXPECT_EQ(Session().Display(), nullptr);
  // Releasing the image must not leave an error behind in the host.
  EXPECT_EQ(HostLastError().code, ErrorCode::kNone);
}

}  // namespace
}  // namespace kov::pat
