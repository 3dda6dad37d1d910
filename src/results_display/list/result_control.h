#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/panel.h"
#include "platform/ui/controls/popup_menu.h"
#include "results_display/list/result_index_array.h"
#include "results_display/list/result_row_list.h"
#include "results_display/list/row_store.h"

namespace kov::pat {

class CResultControl;

// May call back into the control.
using RowCallback = std::function<void(RowKey key, CResultControl* control, int64_t userData)>;
// Negative when the first row goes before the second.
using RowComparator = std::function<int(RowKey first, RowKey second)>;

struct ResultListColumn {
  std::wstring title;
  int32_t group = 0;  // the owner's, for HideColumnGroup
  int32_t level = 0;  // in the row tree
  int32_t width = 0;  // in pixels
  bool visible = true;

  bool IsShown() const { return width != 0 && visible; }
};

// What becomes of a row that is added. Rows that are held back are "pending".
enum class InsertionMode {
  kHoldForEver = 0,
  kShowAtOnce = 1,
  kHoldUntilCreated = 2,  // rows added after the window was created stay pending
  kShowAtOnceAndWhenCreated = 3,
};

// A table or tree of text rows that the user can sort, select, copy and delete. It can be loaded before Create.
//
// A "column" is an index into Columns() and into the cells of a row; hidden ones have no "list column". An "item" is a
// line of the display. A row is "marked" while it is selected, but only if the owner has set a marked callback.
// Indexes that name nothing are ignored.
class CResultControl : public ui::Panel, private ui::ListOwner {
 public:
  static constexpr int64_t kNoLevel = -1;
  static constexpr int64_t kDefaultRowLimit = -1;
  static constexpr int64_t kAnyDepth = -1;

  // --- The window: result_control.cpp ---

  explicit CResultControl(bool treeMode = false);
  ~CResultControl() override;

  // False when the parent is not in an open dialog.
  bool Create(ui::Window& parent, const ui::Rect& bounds, int id = 0);
  void RedrawNow() { SetVisible(true); }
  // True when the keys are a shortcut, which has then been carried out.
  bool PreTranslateMessage(const ui::KeyEvent& keys);
  ui::ListView& List() { return listView_; }

  // They nest, and the outermost end rebuilds the display once.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();

  void SetRowRemovedCallback(RowCallback callback) { onRowRemoved_ = std::move(callback); }
  void SetRowMarkedCallback(RowCallback callback) { onRowMarked_ = std::move(callback); }
  void SetRowUnmarkedCallback(RowCallback callback) { onRowUnmarked_ = std::move(callback); }

  // --- Columns: result_control_columns.cpp ---

  // Both take items that end with ';'. What is not applied now is applied by Create.
  void SetColumnTitles(std::wstring_view titles, bool apply);
  // Makes the columns if there are none. Too few widths change nothing, and a width of 0 hides its column.
  void SetColumnWidths(std::wstring_view widths, bool apply);
  // Replaces an existing column. Within an update and without `rebuildLater`, the title is appended to the titles.
  void DefineColumn(int64_t column, ResultListColumn definition, bool rebuildLater);
  void HideColumn(int64_t column);
  void HideColumnGroup(int32_t group);
  // Shows only at the next RebuildListColumns.
  void SetColumnVisible(int64_t column, bool visible);
  bool IsColumnVisible(int64_t column) const { return HasColumn(column) && columns_[column].visible; }
  const std::vector<ResultListColumn>& Columns() const { return columns_; }

  void RebuildListColumns();
  // Widens the columns that are narrower than their title or one of their texts.
  void AutoSizeColumns();
  int MaxItemTextWidth(int listColumn) const;
  int WidthWithTitle(const ResultListColumn& column) const;

  // --- Rows: result_control_rows.cpp ---

  void SetInsertionMode(InsertionMode mode) { insertionMode_ = mode; }
  // Keeps that many top-level rows by dropping the oldest. There is no limit at first; the default is 500.
  void SetRowLimit(int64_t limit);

  // Each returns the new row's key. A row of a level above 0 goes under the last top-level row, or becomes one if
  // there is none. Adding a row clears the selection if rows are marked.
  RowKey AddRow(std::wstring_view text, int64_t userData = 0, int64_t tag = kNoTag);
  RowKey InsertRowText(int64_t level, std::wstring_view text, int64_t userData = 0, int64_t tag = kNoTag);
  RowKey InsertRow(int64_t level, std::vector<std::wstring> cells, int64_t userData = 0, int64_t tag = kNoTag);
  RowKey NextRowKey() { return ++lastRowKey_; }
  // For prepared rows, which keep their keys.
  void AppendRowNow(ResultRow row);
  void AppendPendingRow(ResultRow row);
  void FlushPendingRows();

  // Removing a child removes the whole tree that it is in. Shown rows go when the outermost update ends.
  void RemoveRowByKey(RowKey key);
  void RemoveRowsByKeys(std::span<const RowKey> keys);
  void RemoveRowsByUserData(std::span<const int64_t> values);
  void RemoveRowsWithUserData(int64_t value) { RemoveRowsByUserData({&value, 1}); }
  // Removes the shown and the pending rows, and drops the marks without reporting them.
  void ClearRows();

  // Null for a pending row.
  const ResultRow* FindRowByKey(RowKey key) const { return rows_.Find(key); }
  // Copies the shown and then the pending rows, each followed by its descendants down to `maxDepth`.
  void SnapshotRows(ResultRowList<>& list, int64_t maxDepth = kAnyDepth) const;
  int ItemCount() const { return listView_.ItemCount(); }
  const ResultRow* RowOfItem(int item) const { return DisplayedRow(item); }

  // --- Sorting, which changes the display only, until its next full rebuild: result_control_sorting.cpp ---

  void SetHeaderSortDisabled(bool disabled) { headerSortDisabled_ = disabled; }
  // While this is on, as it is at first, repeated sorts by one column alternate their direction.
  void SetToggleSortDirection(bool toggle) { toggleSortDirection_ = toggle; }
  bool TogglesSortDirection() const { return toggleSortDirection_; }
  void SortByColumn(int64_t column);
  void SortRows(const RowComparator& comparator);

  // --- Editing: result_control_editing.cpp ---

  // Copies the shown columns of the selected items, or of all without a selection, as lines of TAB-separated text that
  // end with CR LF. Returns the keys of the rows. Fails silently.
  std::vector<RowKey> CopyToClipboard(bool withHeaders);
  // The selection stays with the item numbers.
  void DeleteSelectedRows();
  // Also starts the keys again from 1.
  void DeleteAllRows();
  // At a point of List().
  void ShowContextMenu(ui::Point point);

  // --- Selection and marks: result_control_selection.cpp ---

  void SelectAllRows();
  void ClearSelection();
  int64_t MarkedCount() const { return markedRows_.RowCount(); }
  // The item of the marked row in the lowest slot, or ui::kNoItem.
  int FirstMarkedItem() const;
  // The slot of the n-th marked row, counted from 0, or kNoSlot.
  int64_t MarkedSlotAt(int64_t n) const;
  bool IsTagMarked(int64_t tag) const;
  // Tells the interactive session, if there is one, that the marks have changed.
  void UpdateSelectionMarks();
  // Whether x lies left of the sum of the widths of all columns, shown or not.
  bool IsInsideColumns(int x) const;

  // --- The row tree: result_control_tree.cpp ---

  // Switches tree mode, with its state icons, on or off.
  void InitImageList(bool treeMode);
  // Rows added later follow suit. Both do nothing outside tree mode.
  void ExpandAllRows() { SetAllExpanded(true); }
  void CollapseAllRows() { SetAllExpanded(false); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnSize(ui::SizeType type, ui::Size size) override;
  bool OnKeyDown(const ui::KeyEvent& event) override { return PreTranslateMessage(event); }
  void OnKillFocus() override { ReleaseMouse(); }

  // The work of UpdateSelectionMarks when it is not being held back.
  virtual void RefreshSessionOverlay();

 private:
  // What the end of the outermost update has to do.
  struct PendingWork {
    bool columnsDirty = false;
    bool rowsDirty = false;
    bool clearRequested = false;
    bool expandDirty = false;
    bool childAdded = false;
    int64_t appendedTopRows = 0;

    bool TouchesRows() const { return rowsDirty || clearRequested || expandDirty; }
  };

  // When a marquee enters or leaves the columns, many rows change at once, and one refresh serves them all.
  struct Marquee {
    bool active = false;
    bool inColumns = false;
    int startItem = ui::kNoItem;
    int changesExpected = 0;
  };

  class UpdateScope {
   public:
    explicit UpdateScope(CResultControl& control) : control_(control) { control_.BeginUpdate(); }
    ~UpdateScope() { control_.EndUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

   private:
    CResultControl& control_;
  };

  void DoPendingWork();
  void Report(const RowCallback& callback, const ResultRow& row);

  bool HasColumn(int64_t column) const { return column >= 0 && column < std::ssize(columns_); }
  void ApplyColumnSpec();

  ResultRow* DisplayedRow(int item) const;
  void AppendDisplayedRow(ResultRow row);
  bool HasRowToHangUnder() const;
  bool ExceedsRowLimit(int64_t count) const { return rowLimit_ >= 0 && count > rowLimit_; }
  void DropRowsBeyondLimit();
  void RemovePendingRow(std::list<ResultRow>::iterator row);
  void RebuildRows(const PendingWork& work);
  void CollectDisplayRows(int64_t lastTopRows);
  void ReportRemoved(RowStore::TopRows& removed);
  ui::ListCell OnListGetDispInfo(int item, int listColumn) override;
  // Where a list could hand an edited cell text back. Ours asks for every text and lets none be edited, so the
  // control has nothing to take.
  void OnListSetDispInfo(int /*item*/, int /*listColumn*/, std::wstring_view /*text*/) {}

  void OnListColumnClick(int listColumn) override;

  void OnCommand(int command);
  void OnEditCopy() { CopyToClipboard(false); }
  void OnEditCopyWithHeaders() { CopyToClipboard(true); }
  void OnEditSelectAll() { SelectAllRows(); }
  void OnEditDelete() { DeleteSelectedRows(); }
  void OnEditDeleteAll();
  void OnListRightClick(ui::Point point) override { ShowContextMenu(point); }

  bool MarkRow(ResultRow* row);
  bool UnmarkRow(const ResultRow* row);
  bool HasSurplusMarks() const { return listView_.SelectedCount() < MarkedCount(); }
  bool UnmarkDeselectedRows(int item);
  bool TrackRowState(int item, ui::ItemChange change);
  bool RecordRowState(int item, ui::ItemChange change);
  void FollowMarquee();
  int MarqueeSpan(ui::Point point) const;
  void OnListItemChanged(int item, ui::ItemChange change) override;
  void OnListOdStateChanged(int first, int last, ui::ItemChange change) override;
  void OnListMarqueeBegin(ui::Point point) override;
  void OnListClick(const ui::ListHit& hit) override;

  void SetAllExpanded(bool expanded);
  const ui::Icon* StateIconOf(const ResultRow& row, int listColumn) const;
  void OnStateIconClick(int item, int listColumn);

  ui::ListView listView_{*this};
  ui::PopupMenu popupMenu_;
  int64_t updateDepth_ = 0;
  PendingWork work_;
  RowCallback onRowRemoved_;
  RowCallback onRowMarked_;
  RowCallback onRowUnmarked_;

  std::wstring columnSpec_;  // the titles
  std::vector<ResultListColumn> columns_;
  std::vector<int64_t> listColumnToColumn_;
  std::vector<int> firstListColumnOfLevel_;
  int64_t maxColumnLevel_ = kNoLevel;

  RowStore rows_;
  std::list<ResultRow> pendingRows_;
  RowStore::TopRows clearedPendingRows_;  // reported when the update ends
  std::vector<ResultRow*> displayRows_;   // one for each item
  InsertionMode insertionMode_ = InsertionMode::kShowAtOnce;
  int64_t rowLimit_ = -1;  // negative for none
  RowKey lastRowKey_ = 0;

  bool headerSortDisabled_ = false;
  bool toggleSortDirection_ = true;
  int64_t sortColumn_ = -1;
  bool sortAscending_ = true;  // the next sort by sortColumn_

  ResultIndexArray markedRows_;
  bool selectAllInProgress_ = false;
  bool suppressMarkUpdate_ = false;
  Marquee marquee_;

  bool treeMode_;
  bool expandAll_ = false;
};

struct SortContext {
  int64_t column;
  const CResultControl& control;
  bool ascending;
};

// The order of SortByColumn, as -1, 0 or 1; 0 when a key names no row.
int CompareResultRows(RowKey first, RowKey second, const SortContext& context);

}  // namespace kov::pat
