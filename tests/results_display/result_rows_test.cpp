/*
 * Checks which rows the results list stores and shows as they are added, held back, limited,
 * cleared and removed, also from inside callbacks. Keys number the rows in order of insertion, so
 * the expected lists tell which rows survived. Stored and displayed keys differ while rows are
 * pending or hidden under a parent.
 */
#include "results_display/result_control_fixture.h"

namespace kov::pat {
namespace {

using ResultRows = ResultControlTest;

// Row 1 is added before the window exists and row 2 after. Both are stored in every mode; the mode
// decides which is shown.
TEST_F(ResultRows, TheInsertionModeDecidesWhenTheyAreShown) {
  const std::pair<InsertionMode, Keys> cases[] = {{InsertionMode::kHoldForEver, {}},
                                                  {InsertionMode::kShowAtOnce, {2}},
                                                  {InsertionMode::kHoldUntilCreated, {1}},
                                                  {InsertionMode::kShowAtOnceAndWhenCreated, {2}}};
  for (const auto& [mode, shown] : cases) {
    control.SetColumnTitles(L"", true);
    control.SetColumnTitles(L"A;", false);
    control.SetInsertionMode(mode);
    control.AddRow(L"before");
    Create();
    control.AddRow(L"after");
    EXPECT_EQ(DisplayedKeys(), shown) << static_cast<int>(mode);
    EXPECT_EQ(StoredKeys(), (Keys{1, 2}));
    // Also restarts the keys, so the next mode sees 1 and 2 again on the same control.
    control.DeleteAllRows();
    control.Detach();
  }
}

TEST_F(ResultRows, AListAtItsEndFollowsNewRows) {
  CreateWithRows(30);
  // 20 of the 30 items fit, so the last page starts at item 10.
  EXPECT_EQ(list.TopItem(), 10);
  // Scrolls up by three items. The list is no longer at its end, so the new row must not move it.
  desktop.Wheel(list, -1);
  control.AddRow(L"x");
  EXPECT_EQ(list.TopItem(), 7);
}

TEST_F(ResultRows, TheLimitHoldsWithinAnUpdateAndWhenItIsLowered) {
  CreateWithRows(5);
  LogAllCallbacks();
  control.SetRowLimit(3);
  EXPECT_EQ(DisplayedKeys(), (Keys{3, 4, 5}));
  control.BeginUpdate();
  // Rows 3 and 5 remain. Row 6 fills the limit of three, then row 7 pushes out 3 and row 8 pushes
  // out 5, as the log shows.
  control.RemoveRowByKey(4);
  for (int i = 0; i < 3; ++i) control.AddRow(L"x");
  control.EndUpdate();
  control.InsertRowText(1, L"a child takes no place of its own");
  EXPECT_EQ(DisplayedKeys(), (Keys{6, 7, 8}));
  EXPECT_EQ(TakeLog(), "x1x2x4x3x5");

  control.SetInsertionMode(InsertionMode::kHoldUntilCreated);
  for (int i = 0; i < 4; ++i) control.AddRow(L"x");
  // Pending rows have the limit too: of 10 to 13 the oldest goes, and the displayed rows stay
  // until the flush.
  EXPECT_EQ(TakeLog(), "x10");
  control.FlushPendingRows();
  EXPECT_EQ(DisplayedKeys(), (Keys{11, 12, 13}));

  control.SetRowLimit(CResultControl::kDefaultRowLimit);
  for (int i = 0; i < 600; ++i) control.AppendRowNow({.key = control.NextRowKey()});
  EXPECT_EQ(control.ItemCount(), 500);
}

TEST_F(ResultRows, ClearingSparesWhatFollowsItInTheUpdate) {
  CreateWithRows(2);
  // Row 3 is pending, and clearing must take it along with the two displayed rows.
  control.AppendPendingRow({.key = control.NextRowKey()});
  control.BeginUpdate();
  control.ClearRows();
  control.RemoveRowsByKeys(Keys{3, 2, 1});
  // Row 4 asks for level 1, but the clearing left nothing above it, so it is shown as a top row.
  control.InsertRowText(1, L"has no parent left");
  control.EndUpdate();
  EXPECT_EQ(StoredKeys(), Keys{4});
  EXPECT_EQ(DisplayedKeys(), Keys{4});
}

TEST_F(ResultRows, DeleteAllReportsPendingRowsTooAndRestartsTheKeys) {
  CreateWithRows(2);
  LogAllCallbacks();
  control.AppendPendingRow({.key = control.NextRowKey()});
  control.DeleteAllRows();
  EXPECT_EQ(TakeLog(), "x1x2x3");
  EXPECT_EQ(control.AddRow(L"x"), 1);
  EXPECT_EQ(StoredKeys(), Keys{1});
  // Destroying the window reports the rows it still held.
  dialog.Destroy();
  EXPECT_EQ(TakeLog(), "x1");
}

TEST_F(ResultRows, ACallbackMayChangeTheList) {
  CreateWithRows(4);
  control.SetRowMarkedCallback([](RowKey key, CResultControl* from, int64_t) {
    // Removes the very row that is being reported as marked.
    if (key == 2) from->RemoveRowsWithUserData(2);
  });
  control.SetRowRemovedCallback([](RowKey, CResultControl* from, int64_t) {
    // Uninstalled first, as removing row 4 would otherwise call it again.
    from->SetRowRemovedCallback(nullptr);
    from->RemoveRowByKey(4);
    from->AppendRowNow({.key = from->NextRowKey()});
  });
  control.SelectAllRows();
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 3, 5}));
  EXPECT_FALSE(control.IsTagMarked(2));
}

TEST_F(ResultRows, WindowsAreNumberedInOrderOfCreation) {
  Create();
  CResultControl second;
  second.Create(dialog, {});
  // Other windows may have been created before in this process, so the first number is read, not
  // assumed.
  const int first = std::stoi(control.Text().substr(std::wstring_view(L"Result_Control_").size()));
  EXPECT_EQ(second.Text(), L"Result_Control_" + std::to_wstring(first + 1));
}

}  // namespace
}  // namespace kov::pat
