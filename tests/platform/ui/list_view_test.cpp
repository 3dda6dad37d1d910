/*
 * Drives a list by mouse and keyboard in an open dialog and checks its selection, scrolling,
 * painting and header. The fixture is also the list's owner: it makes the cell texts on request
 * and keeps its own set of selected items from the changes reported to it. Selection compares that
 * set with the list's answer, so a check through it also covers the notifications.
 */
#include "platform/ui/controls/list_view.h"

#include <set>

#include "platform/ui/theme.h"
#include "support/desktop/open_dialog_test.h"

namespace kov::pat::ui {
namespace {

using Items = std::vector<int>;
using test::Texts;

// A hundred items, ten of them in view.
class List : public test::OpenDialogTest, public ListOwner {
 protected:
  List() {
    list.Attach(dialog, Rect::At(10, 10, 300, 193));
    list.Header().SetColumns({{L"A", 100}, {L"B", 100}});
    list.SetItemCount(100);
  }

  ListCell OnListGetDispInfo(int item, int column) override {
    cell = std::to_wstring(item) + (column == 0 ? L"a" : L"b");
    return {cell};
  }
  void OnListItemChanged(int item, ItemChange change) override {
    if (change.Gains(kItemSelected)) reported.insert(item);
    if (change.Loses(kItemSelected)) reported.erase(item);
  }
  void OnListOdStateChanged(int first, int last, ItemChange change) override {
    for (int item = first; item <= last; ++item) OnListItemChanged(item, change);
  }
  void OnListColumnClick(int column) override { clickedColumns.push_back(column); }

  Point At(int item) const { return list.CellRect(item, 1).Centre(); }
  Items Selection() const {
    EXPECT_EQ(list.SelectedItems(), Items(reported.begin(), reported.end())) << "the owner missed a change";
    return list.SelectedItems();
  }

  ListView list{*this};
  std::wstring cell;
  std::set<int> reported;
  Items clickedColumns;
};

TEST_F(List, SelectsByClick) {
  // Shift measures from the item last clicked without it: after 2, Shift+4 gives 2 to 4 and
  // Shift+1 gives 1 and 2. Control+6 moves that start to 6, so Control+Shift on 8 adds 6 to 8 and
  // keeps the rest.
  const struct {
    int item;
    Modifiers modifiers;
    Items expected;
  } clicks[] = {{2, {}, {2}},
                {4, kShift, {2, 3, 4}},
                {1, kShift, {1, 2}},
                {6, kControl, {1, 2, 6}},
                {8, {true, true}, {1, 2, 6, 7, 8}},
                {7, kControl, {1, 2, 6, 8}},
                {6, {}, {6}}};
  for (const auto& click : clicks) {
    desktop.Click(list, At(click.item), click.modifiers);
    EXPECT_EQ(Selection(), click.expected);
  }
  desktop.Click(list, {250, At(3).y});
  EXPECT_EQ(Selection(), Items{}) << "beside the columns";
}

TEST_F(List, SelectsAndScrollsByKey) {
  // A page moves by nine, so that one of the ten rows stays in view: from 9 to 18 with 9 on top.
  // Control+Down scrolls along with the focus but leaves the selection as it was.
  const struct {
    Key key;
    Modifiers modifiers;
    Items expected;
    int top;
  } presses[] = {{Key::kDown, {}, {0}, 0},           {Key::kUp, {}, {0}, 0},
                 {Key::kPageDown, {}, {9}, 0},       {Key::kPageDown, {}, {18}, 9},
                 {Key::kDown, kShift, {18, 19}, 10}, {Key::kDown, kControl, {18, 19}, 11},
                 {Key::kEnd, {}, {99}, 90},          {Key::kPageUp, {}, {90}, 90},
                 {Key::kPageUp, {}, {81}, 81},       {Key::kHome, {}, {0}, 0}};
  list.SetFocus();
  for (const auto& press : presses) {
    desktop.Press(press.key, press.modifiers);
    EXPECT_EQ(Selection(), press.expected);
    EXPECT_EQ(list.TopItem(), press.top);
  }
}

TEST_F(List, ShowsTheFocusBeforeAnItemHasIt) {
  const Point onFrame{0, 100};
  EXPECT_EQ(desktop.PixelAt(list, onFrame), theme::kBorder);
  desktop.Press(Key::kTab);
  ASSERT_TRUE(list.HasFocus());
  EXPECT_EQ(list.StateOf(0), 0U);
  EXPECT_EQ(desktop.PixelAt(list, onFrame), theme::kAccent);
}

TEST_F(List, MarqueeFollowsThePointerAndScrollsAtTheEdge) {
  // The columns fill 200 of the list's 300, so this press is beside them. At 240 the marquee still
  // touches no cell, and items are selected once it reaches into the columns.
  desktop.MouseDown(list, {250, At(2).y});
  desktop.MouseMove(list, {240, At(5).y});
  EXPECT_EQ(Selection(), Items{});
  desktop.MouseMove(list, At(5));
  EXPECT_EQ(Selection(), (Items{2, 3, 4, 5}));
  desktop.MouseMove(list, At(1));
  desktop.MouseUp(list, At(1));
  EXPECT_EQ(Selection(), (Items{1, 2}));

  // Control inverts what the marquee covers: 2 was selected and goes, 3 and 4 come.
  desktop.Drag(list, At(2), At(4), kControl);
  EXPECT_EQ(Selection(), (Items{1, 3, 4}));

  desktop.MouseDown(list, At(8));
  desktop.MouseMove(list, At(10));
  // Item 10 lies just below the view, so holding the button there for three steps scrolls on until
  // 12 is the last item selected.
  desktop.Hold(3);
  EXPECT_EQ(Selection(), (Items{8, 9, 10, 11, 12}));
}

TEST_F(List, ShowsTheCellsInViewAndDropsStatesBeyondASmallerCount) {
  desktop.Wheel(list, 2);
  EXPECT_EQ(desktop.TextsIn(list, Rect::At(0, 0, 300, 56)), (Texts{L"A", L"B", L"6a", L"6b", L"7a", L"7b"}));
  desktop.Drag(list, At(7), At(9));
  list.SetItemCount(8);
  // Items 8 and 9 lost their selection with the smaller count and come back unselected. All ten
  // fit in view, so the top returns to 0.
  list.SetItemCount(10);
  EXPECT_EQ(list.SelectedItems(), Items{7});
  EXPECT_EQ(list.TopItem(), 0);
}

TEST_F(List, HeaderReportsClicksAndResizesColumns) {
  desktop.Click(list.Header(), {150, 10});
  // The grip reaches past the border at 100, and the column then ends where the pointer does: 280
  // plus 100 is 380, not 379. The drag is not reported as a click.
  desktop.Drag(list.Header(), {101, 10}, {280, 10});
  EXPECT_EQ(clickedColumns, Items{1});
  EXPECT_EQ(list.Header().TotalWidth(), 380);
  EXPECT_EQ(list.ItemsPerPage(), 9) << "the horizontal bar has appeared";
}

}  // namespace
}  // namespace kov::pat::ui
