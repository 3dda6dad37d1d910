/*
 * Checks the tree mode of the results list, where a row hangs under an earlier row of a lower
 * level and shows when the levels between them are open. The first tests click on icons and search
 * a subtree in small, fixed trees. The last one applies random operations to both the control and
 * a flat model of plain rules, and compares stored, displayed and removed keys after each step.
 * Whole trees are removed together, so both sides must agree on every row's root.
 */
#include <algorithm>
#include <random>
#include <set>

#include "platform/ui/theme.h"
#include "results_display/result_control_fixture.h"

namespace kov::pat {
namespace {

// Four columns of levels 0 to 3, in tree mode.
class ResultTree : public ResultControlTest {
 protected:
  // Column n shows level n, so the icon of a row of level n is in column n. The icons are switched
  // on after the levels are defined.
  ResultTree() {
    control.SetColumnTitles(L"A;B;C;D", false);
    Create();
    for (int level = 0; level < 4; ++level) control.DefineColumn(level, {L"L", 0, level, 100}, false);
    control.InitImageList(true);
  }

  void AddLevels(std::initializer_list<int> levels) {
    // Keys count from 1 in the order given, and the user data is ten times the level.
    for (const int level : levels) control.InsertRowText(level, L"", 10 * level);
  }
  // The middle of the sign in the icon.
  ui::Point IconPoint(int item, int column) const { return list.CellRect(item, column).Origin() + ui::Point{10, 7}; }
  void ClickIcon(int item, int column) { desktop.Click(list, IconPoint(item, column)); }

  // What the icons of an item look like on the screen.
  std::string Icons(int item) {
    std::string icons;
    for (int column = 0; column < 4; ++column) {
      const auto inked = [&](ui::Point offset) {
        return desktop.PixelAt(list, IconPoint(item, column) + offset) !=
               desktop.PixelAt(list, IconPoint(item, column) + ui::Point{1, 1});
      };
      // The point below the centre is inked in a plus alone, but the one beside it in both signs,
      // so the plus has to be tested first. The pixel at (1, 1) lies between the strokes and gives
      // the background.
      icons += inked({0, 2}) ? '+' : inked({2, 0}) ? '-' : ' ';
    }
    return icons;
  }
};

TEST_F(ResultTree, ClicksOnIconsOpenAndCloseRows) {
  AddLevels({0, 1, 2, 1, 0});
  // New rows start closed, so just the two top rows are shown.
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 5}));
  EXPECT_EQ(Icons(0), "+   ");
  EXPECT_EQ(Icons(1), "    ");
  ClickItem(1);
  ClickIcon(0, 0);
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 2, 4, 5}));
  // A click on an icon also selects its row, in place of the one selected before.
  EXPECT_EQ(list.SelectedItems(), std::vector{0});
  EXPECT_EQ(Icons(0), "-   ");
  EXPECT_EQ(Icons(1), " +  ");
  ClickIcon(1, 1);
  ClickItem(0);
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 2, 3, 4, 5}));
  ClickIcon(0, 0);
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 5}));

  control.InitImageList(false);
  // Without icons there is no tree to open, so this changes nothing.
  control.ExpandAllRows();
  EXPECT_EQ(Icons(0), "    ");
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 5}));
}

TEST_F(ResultTree, ARowNeverHangsUnderADeeperOne) {
  AddLevels({0, 3, 2});
  // Row 3, of level 2, cannot hang under row 2, of level 3, so both are direct children of row 1.
  EXPECT_EQ(StoredKeys(1), (Keys{1, 2, 3}));
  EXPECT_EQ(Icons(0), "+++ ");
  ClickIcon(0, 0);
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 3}));
  // The first click opened levels 0 and 1. Row 3 needs no more than these, but row 2 also needs
  // level 2, which has a sign of its own.
  EXPECT_EQ(Icons(0), "--+ ");
  ClickIcon(0, 2);
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 2, 3}));
  ClickIcon(0, 2);
  EXPECT_EQ(DisplayedKeys(), (Keys{1, 3}));
}

TEST_F(ResultTree, ASubtreeIsSearchedDepthFirst) {
  AddLevels({0, 1, 2, 1});
  ResultRow root = *control.FindRowByKey(1);
  // Rows 2 and 4 both carry 10; the first one met depth first is returned.
  EXPECT_EQ(root.FindByUserData(10)->key, 2);
  EXPECT_EQ(root.FindByKey(3)->level, 2);
  EXPECT_EQ(root.FindByKey(5), nullptr);
  // Closed, the subtree shows its own top row and nothing else.
  EXPECT_EQ(root.CountVisible(3), 1);
  Keys keys, values;
  root.CollectSubtreeKeys(keys, values);
  // The collected keys leave out the row itself.
  EXPECT_EQ(keys, (Keys{2, 3, 4}));
  EXPECT_EQ(values, (Keys{10, 20, 10}));
}

// The tree as a flat list of rows that know their parents.
class NaiveTree {
 public:
  // Parent 0 means none, as keys start at 1, and a row without a parent is its own root. An open
  // level is one whose step towards deeper children is open.
  struct Row {
    RowKey key;
    int level;
    RowKey parent = 0;
    RowKey root = key;
    std::set<int> openLevels;
  };

  void Add(RowKey key, int level) {
    // The first row becomes a top row whatever its level. With levels 0, 3, 2 the third row skips
    // the second and finds the first as its parent.
    Row row{key, rows_.empty() ? 0 : level};
    const auto parent = std::find_if(rows_.rbegin(), rows_.rend(), [&](const Row& r) { return r.level < row.level; });
    if (parent != rows_.rend()) {
      row.parent = parent->key;
      row.root = parent->root;
      // A new child sets two of its parent's levels: the parent's own and the one just above the
      // child. Under a parent of level 0, a child of level 3 sets levels 0 and 2 and leaves level
      // 1 as it was.
      for (const int bit : {parent->level, row.level - 1}) SetOpen(*parent, bit, expandAll_);
    }
    rows_.push_back(row);
    SetLimit(limit_);
  }

  // The limit counts top rows alone. Removal takes whole trees, so the front row is always a top
  // row and each turn lowers the count.
  void SetLimit(int limit) {
    limit_ = limit;
    while (std::ranges::count(rows_, 0, &Row::level) > limit_) Remove(rows_.front().key);
  }

  void Remove(RowKey key) {
    const auto found = std::ranges::find(rows_, key, &Row::key);
    if (found == rows_.end()) return;
    // Removing a child takes its whole tree. The root's key is copied because erasing invalidates
    // the row found. Unknown keys are ignored.
    const RowKey root = found->root;
    for (const Row& row : rows_) {
      if (row.root == root) removed.insert(row.key);
    }
    std::erase_if(rows_, [root](const Row& row) { return row.root == root; });
  }

  void SetAllOpen(bool open) {
    // Remembered for rows added later; the loops below handle those already there.
    expandAll_ = open;
    for (Row& row : rows_) {
      for (const Row& child : rows_) {
        for (int bit = 0; child.parent == row.key && bit < child.level; ++bit) SetOpen(row, bit, open);
      }
    }
  }

  Keys Stored() const {
    Keys keys;
    for (const Row& row : rows_) keys.push_back(row.key);
    return keys;
  }

  Keys Displayed(int maxLevel) const {
    Keys keys;
    for (const Row& row : rows_) {
      // The level test stands for hidden columns: a deep row disappears although its parents are
      // open.
      if (row.level <= maxLevel && IsReachable(row)) keys.push_back(row.key);
    }
    return keys;
  }

  std::multiset<RowKey> removed;

 private:
  static void SetOpen(Row& row, int bit, bool open) {
    row.openLevels.erase(bit);
    if (open) row.openLevels.insert(bit);
  }

  bool IsReachable(const Row& row) const {
    if (row.parent == 0) return true;
    const Row& parent = *std::ranges::find(rows_, row.parent, &Row::key);
    // From a parent of level 0 to a child of level 2, levels 0 and 1 must both be open; then the
    // same holds for the parent, up to the top row.
    for (int bit = parent.level; bit < row.level; ++bit) {
      if (!parent.openLevels.contains(bit)) return false;
    }
    return IsReachable(parent);
  }

  std::vector<Row> rows_;
  bool expandAll_ = false;
  int limit_ = 1000;
};

TEST_F(ResultTree, RandomOperationsAgreeWithANaiveModel) {
  // The fixed seed repeats the same operations in each run, so a failing step number can be
  // reproduced.
  std::mt19937 random(7);
  const auto below = [&](int64_t bound) { return static_cast<int>(random() % bound); };
  NaiveTree model;
  std::multiset<RowKey> reported;
  int maxLevel = 3;
  RowKey lastKey = 0;
  // Does nothing, but without a callback the control would keep no marks to check.
  control.SetRowMarkedCallback([](RowKey, CResultControl*, int64_t) {});
  control.SetRowRemovedCallback([&](RowKey key, CResultControl*, int64_t) { reported.insert(key); });

  const auto add = [&] {
    const int level = below(4);
    lastKey = control.InsertRowText(level, L"x", 0, lastKey + 1);
    model.Add(lastKey, level);
  };
  const auto addSeveral = [&] {
    control.BeginUpdate();
    for (int count = below(12); count > 0; --count) add();
    control.EndUpdate();
  };
  const auto remove = [&] {
    // May name a row that is already gone, which both sides must ignore.
    const RowKey key = lastKey - below(30);
    control.RemoveRowByKey(key);
    model.Remove(key);
  };
  const auto select = [&] {
    list.SetFocus();
    desktop.Press(below(2) ? ui::Key::kUp : ui::Key::kPageDown, {.shift = below(2) == 0});
    if (below(8) == 0) control.SelectAllRows();
  };
  const auto deleteSelected = [&] {
    // The model goes first, since the deletion renumbers the items.
    for (const int item : list.SelectedItems()) model.Remove(control.RowOfItem(item)->key);
    control.DeleteSelectedRows();
  };
  const auto openOrClose = [&] {
    const bool open = below(3) != 0;
    open ? control.ExpandAllRows() : control.CollapseAllRows();
    model.SetAllOpen(open);
  };
  const auto limit = [&] {
    // From 1 to 20, never 0.
    const int rows = 1 + below(20);
    control.SetRowLimit(rows);
    model.SetLimit(rows);
  };
  const auto showLevels = [&] {
    // Levels beyond this one get width 0, which hides their columns and with them their rows.
    maxLevel = below(4);
    control.BeginUpdate();
    for (int level = 0; level < 4; ++level)
      control.DefineColumn(level, {L"L", 0, level, level <= maxLevel ? 99 : 0}, true);
    control.EndUpdate();
  };
  // Repeated entries are drawn more often: adding has three chances in eleven, so that the trees
  // grow between removals.
  const std::function<void()> operations[] = {add,    add,   add,        addSeveral,  remove,        select,
                                              select, limit, showLevels, openOrClose, deleteSelected};

  for (int step = 0; step < 3000; ++step) {
    operations[below(std::ssize(operations))]();
    const Keys stored = model.Stored();
    ASSERT_EQ(StoredKeys(), stored) << step;
    ASSERT_EQ(DisplayedKeys(), model.Displayed(maxLevel)) << step;
    // Emptied on both sides at every step. As multisets, they also catch a row that is reported
    // twice.
    ASSERT_EQ(std::exchange(reported, {}), std::exchange(model.removed, {})) << step;
    // Counts the marks of stored rows; a mark left behind by a removed row would make MarkedCount
    // larger.
    ASSERT_EQ(std::ranges::count_if(stored, [&](RowKey key) { return control.IsTagMarked(key); }),
              control.MarkedCount())
        << "a mark has outlived its row at " << step;
  }
  // The callback refers to a local of this test, while the control outlives it and reports its
  // remaining rows when the window is destroyed.
  control.SetRowRemovedCallback(nullptr);
}

}  // namespace
}  // namespace kov::pat
