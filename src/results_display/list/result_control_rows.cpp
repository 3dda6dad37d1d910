// Adding and removing the rows of the results list, and the display that follows them.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "results_display/list/result_control.h"
#include "results_display/list/string_tokenizer.h"

namespace kov::pat {
namespace {

constexpr int64_t kRowsKeptByDefault = 500;

bool ShowsAtOnce(InsertionMode mode) {
  return mode == InsertionMode::kShowAtOnce || mode == InsertionMode::kShowAtOnceAndWhenCreated;
}

bool ShowsWhenCreated(InsertionMode mode) {
  return mode == InsertionMode::kHoldUntilCreated || mode == InsertionMode::kShowAtOnceAndWhenCreated;
}

// A negative count of levels never runs out.
void Snapshot(const ResultRow& row, int64_t levelsBelow, ResultRowList<>& list) {
  list.PushCopy(row);
  // With a count of 1 the row and its children are copied: each child arrives here with 0 and
  // stops.
  if (levelsBelow == 0) return;
  for (const ResultRow& child : row.children) Snapshot(child, levelsBelow - 1, list);
}

}  // namespace

void CResultControl::SetRowLimit(int64_t limit) {
  const UpdateScope update(*this);
  // The default is requested with -1, which becomes 500. Another negative value is stored as it is
  // and means no limit, like the initial -1 of the field, which has not passed through here.
  rowLimit_ = limit == kDefaultRowLimit ? kRowsKeptByDefault : limit;
  DropRowsBeyondLimit();
}

RowKey CResultControl::AddRow(std::wstring_view text, int64_t userData, int64_t tag) {
  return InsertRowText(0, text, userData, tag);
}

RowKey CResultControl::InsertRowText(int64_t level, std::wstring_view text, int64_t userData, int64_t tag) {
  return InsertRow(level, SplitItems(text), userData, tag);
}

RowKey CResultControl::InsertRow(int64_t level, std::vector<std::wstring> cells, int64_t userData, int64_t tag) {
  const RowKey key = NextRowKey();
  if (MarkedCount() != 0) ClearSelection();
  // A row with fewer cells than there are columns is filled up with empty ones; surplus cells are
  // kept.
  cells.resize(std::max(cells.size(), columns_.size()));
  ResultRow row{.key = key, .tag = tag, .userData = userData, .level = level, .cells = std::move(cells)};
  if (ShowsAtOnce(insertionMode_)) {
    AppendRowNow(std::move(row));
  } else {
    AppendPendingRow(std::move(row));
  }
  return key;
}

// The limit is applied after the row is in, so the oldest make room: with a limit of 500, the
// 501st top-level row queues the first. With a limit of 0 the new row itself goes.
void CResultControl::AppendRowNow(ResultRow row) {
  const UpdateScope update(*this);
  AppendDisplayedRow(std::move(row));
  DropRowsBeyondLimit();
}

// Pending rows are counted apart from the shown ones, and each counts whatever its level, as they
// are not yet in a tree. The loop asks for the first row afresh each time because the callback may
// change the list, and it cannot meet an empty list, since 0 exceeds no limit.
void CResultControl::AppendPendingRow(ResultRow row) {
  const UpdateScope update(*this);
  pendingRows_.push_back(std::move(row));
  while (ExceedsRowLimit(std::ssize(pendingRows_))) RemovePendingRow(pendingRows_.begin());
}

void CResultControl::FlushPendingRows() {
  if (!ShowsWhenCreated(insertionMode_)) return;
  {
    const UpdateScope update(*this);
    // The member is emptied first, so rows that become pending meanwhile are not lost in the loop.
    // The order of arrival must be kept, because a child goes under the last top-level row before
    // it.
    for (ResultRow& row : std::exchange(pendingRows_, {})) AppendRowNow(std::move(row));
  }
  // Stands outside the scope because the texts are measured through the display rows, which the
  // end of the update builds.
  AutoSizeColumns();
}

void CResultControl::AppendDisplayedRow(ResultRow row) {
  work_.rowsDirty = true;
  // A child can change the items of a tree that is already displayed, hence the flag for a full
  // rebuild. A new top-level row is just counted, so that it can be added at the end.
  if (row.level > 0 && HasRowToHangUnder()) {
    rows_.AttachUnderLast(std::move(row), expandAll_ || !treeMode_);
    work_.childAdded = true;
  } else {
    row.level = 0;
    rows_.AppendTopRow(std::move(row));
    ++work_.appendedTopRows;
  }
}

bool CResultControl::HasRowToHangUnder() const {
  // What is added after ClearRows must survive the rows that are waiting to go.
  return work_.clearRequested ? rows_.UnqueuedCount() > 0 : !rows_.Rows().empty();
}

void CResultControl::DropRowsBeyondLimit() {
  // Queued rows no longer count, so each pass brings the loop nearer its end. The row stays in the
  // store until the update ends; it loses its mark now, and its descendants lose theirs when the
  // removal is reported.
  while (ExceedsRowLimit(rows_.UnqueuedCount())) {
    work_.rowsDirty = true;
    UnmarkRow(&rows_.QueueOldest());
  }
}

void CResultControl::RemoveRowByKey(RowKey key) {
  const UpdateScope update(*this);
  work_.rowsDirty = true;
  // Queuing does not destroy the row, so the pointer can still be used to unmark it. A key that
  // names neither a shown nor a pending row removes nothing.
  if (const ResultRow* shown = rows_.Find(key)) {
    rows_.QueueTreeOf(key);
    UnmarkRow(shown);
  } else if (const auto pending = std::ranges::find(pendingRows_, key, &ResultRow::key);
             pending != pendingRows_.end()) {
    RemovePendingRow(pending);
  }
}

void CResultControl::RemovePendingRow(std::list<ResultRow>::iterator row) {
  // The row is moved out and erased before the report, since the callback may change the pending
  // rows. Unlike shown rows, it is reported at once and not at the end of the update.
  const ResultRow removed = std::move(*row);
  pendingRows_.erase(row);
  Report(onRowRemoved_, removed);
}

void CResultControl::RemoveRowsByKeys(std::span<const RowKey> keys) {
  const UpdateScope update(*this);
  for (const RowKey key : keys) RemoveRowByKey(key);
}

void CResultControl::RemoveRowsByUserData(std::span<const int64_t> values) {
  const std::unordered_set<int64_t> wanted(values.begin(), values.end());
  // The keys are gathered before anything is removed, because removal erases pending rows and runs
  // callbacks, either of which could upset the iteration.
  std::vector<RowKey> keys;
  const auto collect = [&](const ResultRow& row) {
    if (wanted.contains(row.userData)) keys.push_back(row.key);
  };
  for (RowStore::TopRow& top : rows_.Rows()) top.row.ForEachInSubtree(collect);
  std::ranges::for_each(pendingRows_, collect);
  RemoveRowsByKeys(keys);
}

void CResultControl::ClearRows() {
  const UpdateScope update(*this);
  work_.clearRequested = true;
  rows_.QueueAll();
  // These are set aside and not reported here, so that their callbacks run at the end of the
  // update, after those for the shown rows.
  for (ResultRow& row : std::exchange(pendingRows_, {})) clearedPendingRows_.push_back({std::move(row)});
  markedRows_.Clear();
}

void CResultControl::RebuildRows(const PendingWork& work) {
  // The removed rows must live to the end of this method: the display still points at them until
  // it is rebuilt, and the callbacks are given their data.
  RowStore::TopRows removed = rows_.TakeQueued();
  const bool layoutChanged = work.columnsDirty || work.expandDirty;
  // In the plain case only the new top-level rows are added behind the existing items, which
  // spares the work and keeps a sorted display as it is. With 100 items and two new rows, two
  // trees are collected. A removal always takes the full path, as it would leave dangling pointers
  // in the display.
  if (layoutChanged || work.clearRequested || work.childAdded || !removed.empty()) {
    displayRows_.clear();
    CollectDisplayRows(std::ssize(rows_.Rows()));
  } else {
    CollectDisplayRows(work.appendedTopRows);
  }

  if (listView_.IsAttached()) {
    // Must be asked before the item count changes, as new items would move the end out of view.
    const bool followsEnd = listView_.ShowsEnd() && !layoutChanged;
    listView_.SetItemCount(static_cast<int>(displayRows_.size()));
    if (followsEnd) listView_.EnsureVisible(ItemCount() - 1);
  }

  // Last, so that the callbacks find the list in order.
  removed.splice(removed.end(), clearedPendingRows_);
  // The splice has emptied the member, so a further round of the same update does not report these
  // rows again.
  ReportRemoved(removed);
}

void CResultControl::CollectDisplayRows(int64_t lastTopRows) {
  const auto end = rows_.Rows().end();
  // The count may not exceed the number of top-level rows. An appended row that was queued again
  // in the same update makes the removed list non-empty, and then all rows are collected. A count
  // of 0 starts at the end and adds nothing.
  for (auto top = std::prev(end, lastTopRows); top != end; ++top)
    top->row.CollectVisible(displayRows_, maxColumnLevel_);
}

void CResultControl::ReportRemoved(RowStore::TopRows& removed) {
  for (RowStore::TopRow& top : removed) {
    // The whole tree is unmarked before the first of its rows is reported as removed, so a removal
    // callback finds none of them marked.
    top.row.ForEachInSubtree([this](const ResultRow& row) { UnmarkRow(&row); });
    top.row.ForEachInSubtree([this](const ResultRow& row) { Report(onRowRemoved_, row); });
  }
}

void CResultControl::SnapshotRows(ResultRowList<>& list, int64_t maxDepth) const {
  for (const RowStore::TopRow& top : rows_.Rows()) Snapshot(top.row, maxDepth, list);
  for (const ResultRow& row : pendingRows_) Snapshot(row, maxDepth, list);
}

ResultRow* CResultControl::DisplayedRow(int item) const {
  return item >= 0 && item < std::ssize(displayRows_) ? displayRows_[item] : nullptr;
}

// An item without a row gets an empty cell. The list column is not checked and must come from the
// last RebuildListColumns.
ui::ListCell CResultControl::OnListGetDispInfo(int item, int listColumn) {
  const ResultRow* row = DisplayedRow(item);
  if (row == nullptr) return {};
  return {row->Cell(listColumnToColumn_[listColumn]), StateIconOf(*row, listColumn)};
}

}  // namespace kov::pat
