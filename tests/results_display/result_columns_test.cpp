/*
 * Checks the columns of the results list: their widths, hiding and showing, rows with too few or
 * too many cells, and sorting by clicks on the titles. Column numbers given to the control count
 * hidden columns, whereas those of the list and of ClickTitle count just the visible ones.
 */
#include "results_display/result_control_fixture.h"

namespace kov::pat {
namespace {

class ResultColumns : public ResultControlTest {
 protected:
  std::vector<int> ListWidths() const {
    std::vector<int> widths;
    for (const ui::ListColumn& column : list.Header().Columns()) widths.push_back(column.width);
    return widths;
  }
};

TEST_F(ResultColumns, GrowOnceToTheirWidestTextPlusRoom) {
  control.SetInsertionMode(InsertionMode::kHoldUntilCreated);
  control.SetColumnTitles(L"Fits;Long title;Cell;Extra;", false);
  control.SetColumnWidths(L"60;20;30;", false);
  control.AddRow(L"0123456789;x;0123456789AB");
  Create();
  control.AutoSizeColumns();
  // A character is 6 wide here. Ten of them just fit in 60, so the first column stays; the next
  // two grow to their text plus 33, from the title and from the cell. The last had no width in the
  // list and gets its title's 5 * 6 = 30 plus padding.
  EXPECT_EQ(ListWidths(), (std::vector{60, 60 + 33, 72 + 33, 30 + 2 * ui::kCellPadding}));
  EXPECT_EQ(desktop.TextsIn(list, list.CellRect(0, 0)), Texts{L"0123456789"}) << "a text that just fits is not cut";
}

TEST_F(ResultColumns, WidthListsOfTheWrongLength) {
  CreateWithRows(1);
  // Too short a list changes nothing.
  control.SetColumnWidths(L"50;50;", true);
  EXPECT_EQ(ListWidths(), (std::vector{100, 100, 100}));
  // Surplus widths are ignored. A width that is no number hides its column, which stays defined.
  control.SetColumnWidths(L"70;none;90;11;12;13;14;15;16;", true);
  EXPECT_EQ(ListWidths(), (std::vector{70, 90}));
  EXPECT_EQ(control.Columns().size(), 3U);
  EXPECT_EQ(desktop.TextsIn(list), (Texts{L"A", L"C", L"a1", L"c1"}));
}

TEST_F(ResultColumns, HidingAllOfThemEmptiesTheList) {
  CreateWithRows(2);
  control.DefineColumn(0, {.title = L"First", .group = 7, .width = 80}, false);
  control.DefineColumn(2, {.title = L"Third", .group = 7, .width = 80}, false);
  control.HideColumnGroup(7);
  EXPECT_EQ(desktop.TextsIn(list), (Texts{L"B", L"b1", L"b2"}));
  control.HideColumn(1);
  EXPECT_FALSE(control.IsColumnVisible(1));
  EXPECT_FALSE(list.Header().IsVisible());
  EXPECT_EQ(control.ItemCount(), 0);

  control.BeginUpdate();
  control.DefineColumn(2, {.title = L"Back", .width = 80}, true);
  control.BeginUpdate();
  // Ends the inner update; nothing is shown until the outer one ends as well.
  control.EndUpdate();
  EXPECT_EQ(desktop.TextsIn(list), Texts{});
  control.EndUpdate();
  EXPECT_EQ(desktop.TextsIn(list), (Texts{L"Back", L"c1", L"c2"}));
}

TEST_F(ResultColumns, ACellThatARowLacksIsEmpty) {
  control.SetColumnTitles(L"A", false);
  Create();
  control.AddRow(L"old");
  control.SetColumnTitles(L"A;B", true);
  control.AddRow(L"new;-1;spare");
  // The cell that "old" lacks sorts as empty text, which counts as 0, so -1 comes first.
  control.SortByColumn(1);
  control.CopyToClipboard(false);
  EXPECT_EQ(Clipboard(), "new\t-1\r\nold\t\r\n");
  // The surplus cell is not shown, but the row keeps it.
  EXPECT_EQ(control.FindRowByKey(2)->JoinCells(), L"new;-1;spare;");
}

TEST_F(ResultColumns, ClicksOnATitleSortItsOwnColumnInAlternateDirections) {
  CreateWithRows(0);
  for (const wchar_t* row : {L"1;10;e", L"2;9;d", L"3;abc;c", L"4;;b", L"5;-2.5;a"}) control.AddRow(row);
  control.HideColumn(0);
  ClickItem(1);
  // With column 0 hidden, the first title is that of the second column: -2.5, empty as 0, 9, 10,
  // then the text.
  ClickTitle(0);
  EXPECT_EQ(DisplayedKeys(), (Keys{5, 4, 2, 1, 3}));
  EXPECT_EQ(list.SelectedCount(), 0);
  ClickTitle(0);
  EXPECT_EQ(DisplayedKeys(), (Keys{3, 1, 2, 4, 5}));
  // Leaves this column ascending, so a direction shared between columns would show as descending
  // at the next click.
  ClickTitle(0);
  ClickTitle(1);
  EXPECT_EQ(DisplayedKeys(), (Keys{5, 4, 3, 2, 1})) << "another column starts ascending";
  control.SetToggleSortDirection(false);
  // Neither this click nor the one on the first title may change the order, and the new row goes
  // to the end unsorted.
  ClickTitle(1);
  control.SetHeaderSortDisabled(true);
  ClickTitle(0);
  control.AddRow(L"6;;");
  EXPECT_EQ(DisplayedKeys(), (Keys{5, 4, 3, 2, 1, 6}));
  control.RemoveRowByKey(3);
  // Removing a row brings back the stored order.
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 2, 4, 5, 6}));
}

}  // namespace
}  // namespace kov::pat
