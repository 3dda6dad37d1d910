/*
 * Checks the results dialog, its list, a pane frame and the host setting guard by what a user or
 * the host would see. The desktop is built before each dialog and so outlives it. Modeless dialogs
 * are driven straight from the test, while the modal one gets its clicks from a queued step that
 * runs inside RunModal.
 */
#include "results_display/results_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "host/host_api.h"
#include "results_display/host_setting_guard.h"
#include "results_display/pane_frame_ctrl.h"
#include "support/desktop/open_dialog_test.h"

namespace kov::pat {
namespace {

using ui::Rect;
using ui::Size;
using ui::SizeType;
using ui::SizingEdge;

TEST(ResultsDialog, TheListFollowsTheScreensResolution) {
  // Below 96 dpi the list does not shrink. Above, it scales and drops the fraction: 144 / 96 =
  // 1.5, so 465 becomes 697 (from 697.5) and 370 becomes 555. The margins of 10 and 12 stay
  // unscaled.
  const std::pair<int, Size> cases[] = {{72, {465, 370}}, {96, {465, 370}}, {144, {697, 555}}};
  for (const auto& [dpi, size] : cases) {
    const test::ScriptedDesktop desktop;
    desktop.Backend().dpi = dpi;
    CResultsDialog dialog(CResultsDialog::Creation::kModeless);
    EXPECT_EQ(dialog.ResultList().ClientSize(), size);
    EXPECT_EQ(dialog.ResultList().List().Bounds(), (Rect{10, 12, size.width - 10, size.height - 12}));
  }
}

TEST(ResultsDialog, ControlsFollowTheDraggedEdge) {
  test::ScriptedDesktop desktop;
  CResultsDialog dialog(CResultsDialog::Creation::kModeless);
  dialog.Show();
  EXPECT_EQ(desktop.SurfaceOf(dialog).ShownFrame().title, L"Results");
  EXPECT_EQ(dialog.ClientSize(), (Size{549, 367}));
  const struct {
    Size size;
    SizingEdge edge;
    SizeType type;
    ui::Point shift;  // from the first layout
  } steps[] = {{{599, 367}, SizingEdge::kRight, SizeType::kRestored, {50, 0}},
               {{599, 407}, SizingEdge::kBottom, SizeType::kRestored, {50, 40}},
               {{0, 0}, SizingEdge::kUnknown, SizeType::kMinimized, {50, 40}},
               {{599, 407}, SizingEdge::kUnknown, SizeType::kRestored, {50, 40}},
               {{1049, 767}, SizingEdge::kLeft, SizeType::kMaximized, {500, 400}},
               {{10, 10}, SizingEdge::kTopLeft, SizeType::kRestored, {400 - 549, 208 - 367}}};
  // The steps build on one another in a single dialog. A shift is the new size less 549 x 367, so
  // a width of 599 gives 50. Minimising to 0 x 0 must keep the last layout, and 10 x 10 is laid
  // out as 400 x 208, which leaves the list 445 - 149 = 296 wide.
  for (const auto& step : steps) {
    desktop.Resize(step.size, step.edge, step.type);
    const auto [dx, dy] = step.shift;
    EXPECT_EQ(desktop.Find(L"Copy With Headers").Bounds(), Rect::At(468 + dx, 41, 71, 31));
    EXPECT_EQ(desktop.Find(L"Close").Bounds(), Rect::At(468 + dx, 333 + dy, 71, 23));
    EXPECT_EQ(dialog.ResultList().List().ClientSize(), (Size{445 + dx, 346 + dy}));
  }
}

TEST(ResultsDialog, ButtonsWorkTheList) {
  test::ScriptedDesktop desktop;
  CResultsDialog dialog;
  CResultControl& control = dialog.ResultList();
  control.SetInsertionMode(InsertionMode::kHoldUntilCreated);
  control.SetColumnTitles(L"N;", false);
  for (const wchar_t* row : {L"1;", L"2;", L"3;"}) control.AddRow(row);
  desktop.Then([&] {
    // With a row selected, copying and deleting act on that row alone. Once row 3 is gone nothing
    // is selected, and Copy takes all the rows that remain.
    desktop.Click(control.List(), control.List().CellRect(2, 0).Centre());
    desktop.ClickButton(L"Copy With Headers");
    EXPECT_EQ(desktop.Backend().clipboard, "N\r\n3\r\n");
    desktop.ClickButton(L"Delete");
    desktop.ClickButton(L"Copy");
    EXPECT_EQ(desktop.Backend().clipboard, "1\r\n2\r\n");
    desktop.ClickButton(L"Delete All");
    EXPECT_EQ(control.ItemCount(), 0);
    desktop.Backend().clipboardAvailable = false;
    desktop.ClickButton(L"Copy");
    desktop.ClickButton(L"Close");
  });
  EXPECT_EQ(dialog.RunModal(), ui::DialogResult::kOk);
}

using PaneFrame = test::OpenDialogTest;

TEST_F(PaneFrame, FollowsTheBarOnlyWithLiveTracking) {
  CPaneFrameCtrl frame;
  frame.Attach(dialog, Rect::At(0, 0, 200, 300));
  for (const bool live : {false, true}) {
    frame.SetLiveTracking(live);
    frame.SetUpperHeight(100);
    // The press lands 2 pixels below the bar's top, and the drag keeps that distance: 152 - 2 =
    // 150. The check comes before the release because it is about the bar during the drag.
    desktop.MouseDown(frame, {50, 102});
    desktop.MouseMove(frame, {50, 152});
    EXPECT_EQ(frame.BarRect().top, live ? 150 : 100);
    desktop.MouseUp(frame, {50, 152});
  }
}

TEST(HostSettingGuardThread, OverlappingGuardsLeaveTheSettingsAsTheyWere) {
  const auto settings = [] {
    return std::array{HostAppInquire(AppItem::kErrorPresentation), HostAppInquire(AppItem::kErrorPrinting),
                      HostAppInquire(AppItem::kCallTracing)};
  };
  // A value other than the guards' 0, so that a setting which is not put back shows up.
  HostAppControl(AppItem::kCallTracing, 5);
  const auto before = settings();
  const auto guardOften = [&] {
    for (int i = 0; i < 20'000; ++i) {
      const HostSettingGuard guard(true);
      // One thread's guard often ends while the other's is alive, and must not restore the
      // settings under it. A failed ASSERT leaves only this lambda, so the other thread runs on;
      // both are joined at the end of their block, before the final comparison.
      ASSERT_EQ(settings(), (std::array<int64_t, 3>{8, K_OFF, 0}));
    }
  };
  { const std::jthread first(guardOften), second(guardOften); }
  EXPECT_EQ(settings(), before);
  HostAppControl(AppItem::kCallTracing, 0);
}

}  // namespace
}  // namespace kov::pat
