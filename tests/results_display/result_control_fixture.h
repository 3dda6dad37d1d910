#pragma once

#include <string>
#include <utility>
#include <vector>

#include "results_display/list/result_control.h"
#include "support/desktop/open_dialog_test.h"

namespace kov::pat {

using Keys = std::vector<RowKey>;
using test::Texts;

// A results list that is not created yet, with room for 20 items, and a log of its callbacks.
class ResultControlTest : public test::OpenDialogTest {
 protected:
  class CountingControl : public CResultControl {
   public:
    int refreshes = 0;

   private:
    void RefreshSessionOverlay() override { ++refreshes; }
  };

  void Create() { ASSERT_TRUE(control.Create(dialog, {0, 0, 600, 390})); }

  // Three columns, 100 pixels wide. Row n reads "an", "bn", "cn", and has the key, user data and tag n.
  void CreateWithRows(int count) {
    control.SetColumnTitles(L"A;B;C;", false);
    control.SetColumnWidths(L"100;100;100;", false);
    Create();
    for (int n = 1; n <= count; ++n) {
      const std::wstring number = std::to_wstring(n);
      control.InsertRow(0, {L"a" + number, L"b" + number, L"c" + number}, n, n);
    }
  }

  // Logs "+key" for marked, "-key" for unmarked and "xkey" for removed rows.
  RowCallback Logger(char sign) {
    return [this, sign](RowKey key, CResultControl*, int64_t) { log += sign + std::to_string(key); };
  }
  void LogAllCallbacks() {
    control.SetRowMarkedCallback(Logger('+'));
    control.SetRowUnmarkedCallback(Logger('-'));
    control.SetRowRemovedCallback(Logger('x'));
  }
  std::string TakeLog() { return std::exchange(log, {}); }

  Keys DisplayedKeys() const {
    Keys keys(control.ItemCount());
    for (int item = 0; item < control.ItemCount(); ++item) keys[item] = control.RowOfItem(item)->key;
    return keys;
  }
  Keys StoredKeys(int64_t maxDepth = CResultControl::kAnyDepth) const {
    ResultRowList<> rows;
    control.SnapshotRows(rows, maxDepth);
    Keys keys;
    for (const ResultRow& row : rows) keys.push_back(row.key);
    return keys;
  }

  ui::Point CentreOf(int item) { return list.CellRect(item, 0).Centre(); }
  void ClickItem(int item, ui::Modifiers modifiers = {}) { desktop.Click(list, CentreOf(item), modifiers); }
  void ClickTitle(int listColumn) { desktop.Click(list.Header(), list.Header().ColumnRect(listColumn).Centre()); }
  std::string Clipboard() { return desktop.Backend().clipboard.value_or("nothing copied"); }

  std::string log;
  CountingControl control;
  ui::ListView& list = control.List();
};

}  // namespace kov::pat
