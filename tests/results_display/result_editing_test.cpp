/*
 * Exercises copying, deleting and marking in the results list through the API, the keyboard, the
 * mouse and the context menu. Marks follow the selection, and the fixture logs the callbacks, so
 * the logged text proves which rows were reported and in what order. The refresh counter shows how
 * often a change of marks redraws the session's overlay.
 */
#include <algorithm>

#include "results_display/result_control_fixture.h"

namespace kov::pat {
namespace {

using ui::kControl;
using ui::Key;
using ui::kShift;

class ResultEditing : public ResultControlTest {
 protected:
  void ChooseFromMenu(ui::Point at, std::wstring_view text) {
    desktop.RightClick(list, at);
    auto& menu = desktop.Find<ui::PopupMenu>();
    EXPECT_EQ(menu.Bounds().Origin(), list.ToRoot(at));
    // The distance from the first item is the index that ItemRect needs.
    const size_t item = std::ranges::find(menu.Items(), text, &ui::MenuItem::text) - menu.Items().begin();
    desktop.Click(menu, menu.ItemRect(item).Centre());
  }
};

TEST_F(ResultEditing, CopiesTheShownColumnsOfTheSelectionOrOfEverything) {
  CreateWithRows(0);
  // An empty list still copies its titles.
  control.CopyToClipboard(true);
  EXPECT_EQ(Clipboard(), "A\tB\tC\r\n");
  for (const wchar_t* row : {L"a;;c", L";µ;c", L"a;b"}) control.AddRow(row);
  EXPECT_EQ(control.CopyToClipboard(false), (Keys{1, 2, 3}));
  // A row with too few cells keeps its tabs, so the fields stay in their columns.
  EXPECT_EQ(Clipboard(), "a\t\tc\r\n\tµ\tc\r\na\tb\t\r\n");

  control.HideColumn(0);
  // Rows are copied in the order of the list, not of the clicks.
  ClickItem(2);
  ClickItem(0, kControl);
  EXPECT_EQ(control.CopyToClipboard(true), (Keys{1, 3}));
  EXPECT_EQ(Clipboard(), "B\tC\r\n\tc\r\nb\t\r\n");
}

TEST_F(ResultEditing, ShortcutsAndMenu) {
  CreateWithRows(3);
  ClickItem(1);
  // Cut and paste are not offered: these three keys leave both the clipboard and the rows as they
  // are.
  desktop.Press(L'x', kControl);
  desktop.Press(Key::kDelete, kShift);
  desktop.Press(L'v', kControl);
  EXPECT_EQ(Clipboard(), "nothing copied");
  desktop.Press(Key::kInsert, kControl);
  EXPECT_EQ(Clipboard(), "a2\tb2\tc2\r\n");
  // The right click selects the item under it first, so row 1 is copied although row 2 was
  // selected.
  ChooseFromMenu(CentreOf(0), L"Copy With Headers");
  EXPECT_EQ(Clipboard(), "A\tB\tC\r\na1\tb1\tc1\r\n");
  ChooseFromMenu(CentreOf(0), L"Delete");
  desktop.Press(L'a', kControl);
  desktop.Press(L'c', kControl);
  EXPECT_EQ(Clipboard(), "a2\tb2\tc2\r\na3\tb3\tc3\r\n");
  ChooseFromMenu(CentreOf(1), L"Delete All");
  EXPECT_EQ(StoredKeys(), Keys{});
}

TEST_F(ResultEditing, DeleteLeavesTheSelectionWithTheItemNumbers) {
  CreateWithRows(5);
  LogAllCallbacks();
  // Does nothing without a selection.
  control.DeleteSelectedRows();
  // Sorts the keys downwards, so items 0 and 3 are rows 5 and 2.
  control.SortRows([](RowKey first, RowKey second) { return static_cast<int>(second - first); });
  ClickItem(0);
  ClickItem(3, kControl);
  EXPECT_EQ(TakeLog(), "+5+2");
  control.DeleteSelectedRows();
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 3, 4}));
  // The selection stays with item numbers. After the deletion the stored order is back and item 0
  // is row 1, which is therefore marked; item 3 no longer exists.
  EXPECT_EQ(list.SelectedItems(), std::vector{0});
  EXPECT_EQ(TakeLog(), "-5x5-2x2+1");
}

TEST_F(ResultEditing, MarksFollowTheSelection) {
  CreateWithRows(5);
  ClickItem(4);
  // Marks are kept once a callback is set.
  EXPECT_EQ(control.MarkedCount(), 0) << "nobody asked for marks";
  LogAllCallbacks();
  ClickItem(0);
  ClickItem(2, kShift);
  EXPECT_EQ(TakeLog(), "+1+2+3");
  ClickItem(0, kControl);
  ClickItem(1, kControl);
  EXPECT_EQ(TakeLog(), "-1-2");
  // Unmarking rows 1 and 2 leaves holes in slots 0 and 1, so the first mark is found in slot 2 and
  // there is no second.
  EXPECT_TRUE(control.IsTagMarked(3)) << "behind two holes";
  EXPECT_EQ(control.MarkedSlotAt(0), 2);
  EXPECT_EQ(control.MarkedSlotAt(1), kNoSlot);
  EXPECT_EQ(control.FirstMarkedItem(), 2);

  control.refreshes = 0;
  control.SelectAllRows();
  // Row 3 is reported again although it was still marked.
  EXPECT_EQ(TakeLog(), "+1+2+3+4+5");
  control.AddRow(L"drops the selection");
  EXPECT_EQ(TakeLog(), "-1-2-3-4-5");
  // One refresh for selecting everything and one for losing the selection, however many rows
  // changed.
  EXPECT_EQ(control.refreshes, 2);
}

TEST_F(ResultEditing, MarksGoWithoutAnUnmarkedCallback) {
  CreateWithRows(3);
  control.SetRowMarkedCallback(Logger('+'));
  control.SelectAllRows();
  ClickItem(2, kControl);
  control.RemoveRowByKey(1);
  // Row 3 lost its mark by the click and row 1 by its removal, which leaves row 2.
  EXPECT_EQ(control.MarkedCount(), 1);
  EXPECT_FALSE(control.IsTagMarked(1));
}

TEST_F(ResultEditing, AMarqueeThatEntersTheColumnsRefreshesOnce) {
  CreateWithRows(6);
  LogAllCallbacks();
  // The columns end at 300, so a drag at 400 selects nothing until it enters them; then four rows
  // are marked at once.
  desktop.MouseDown(list, {400, CentreOf(1).y});
  desktop.MouseMove(list, {400, CentreOf(4).y});
  desktop.MouseMove(list, CentreOf(4));
  EXPECT_EQ(TakeLog(), "+2+3+4+5");
  EXPECT_EQ(control.refreshes, 1);
  desktop.MouseMove(list, CentreOf(5));
  desktop.MouseUp(list, CentreOf(5));
  EXPECT_EQ(control.refreshes, 2);

  // From below the last item, so that it spans more items than it selects.
  desktop.Click(list, {400, CentreOf(8).y});
  control.refreshes = 0;
  // Spans items 4 to 8, but the list ends at item 5, so two rows are marked.
  desktop.Drag(list, {400, CentreOf(8).y}, CentreOf(4));
  EXPECT_EQ(control.MarkedCount(), 2);
  EXPECT_EQ(control.refreshes, 1);
}

// So many that a step which is quadratic in the number of rows would stand out.
TEST_F(ResultEditing, SortsSelectsCopiesAndDeletesVeryManyRows) {
  constexpr int kRows = 50'000;
  CreateWithRows(kRows);
  LogAllCallbacks();
  control.SortByColumn(0);
  control.SelectAllRows();
  list.SetFocus();
  // Selects everything a second time, now by keyboard from the first row to the last.
  desktop.Press(Key::kHome);
  desktop.Press(Key::kEnd, kShift);
  EXPECT_EQ(control.MarkedCount(), kRows);
  control.CopyToClipboard(false);
  EXPECT_EQ(std::ranges::count(Clipboard(), '\n'), kRows);
  control.DeleteSelectedRows();
  EXPECT_EQ(control.ItemCount(), 0);
  EXPECT_EQ(std::ranges::count(log, 'x'), kRows);
}

}  // namespace
}  // namespace kov::pat
