// The columns of the results list, and how they are mirrored into the list view.
#include <algorithm>
#include <utility>

#include "results_display/list/cell_text.h"
#include "results_display/list/result_control.h"
#include "results_display/list/string_tokenizer.h"

namespace kov::pat {
namespace {

constexpr int kRoomAfterWidening = 33;

}  // namespace

void CResultControl::SetColumnTitles(std::wstring_view titles, bool apply) {
  // The titles are kept even when they are applied at once, because OnCreate applies them again
  // outside tree mode.
  columnSpec_ = titles;
  if (!apply) return;
  ApplyColumnSpec();
  RebuildListColumns();
}

void CResultControl::SetColumnWidths(std::wstring_view widths, bool apply) {
  const std::vector<std::wstring> items = SplitItems(widths);
  // Surplus widths are ignored once there are columns. With three columns, "100;0;50;" hides the
  // second, and "100;50;" is refused as a whole.
  if (items.size() < columns_.size()) return;
  if (columns_.empty()) columns_.resize(items.size());
  for (size_t column = 0; column < columns_.size(); ++column)
    columns_[column].width = ParseLeadingInteger(items[column]);
  if (apply) RebuildListColumns();
}

void CResultControl::DefineColumn(int64_t column, ResultListColumn definition, bool rebuildLater) {
  if (!HasColumn(column)) return;
  // Decided before the scope opens, since the scope raises the depth and the test for 0 would then
  // fail every time.
  const bool rebuild = rebuildLater || updateDepth_ == 0;
  const UpdateScope update(*this);
  if (!rebuild) columnSpec_ += definition.title + kItemSeparator;
  // The level serves as an index into firstListColumnOfLevel_, so it must not be negative.
  definition.level = std::max(definition.level, 0);
  definition.visible = true;
  columns_[column] = std::move(definition);
  work_.columnsDirty = rebuild;
}

void CResultControl::HideColumn(int64_t column) {
  const UpdateScope update(*this);
  SetColumnVisible(column, false);
  work_.columnsDirty = true;
}

void CResultControl::HideColumnGroup(int32_t group) {
  const UpdateScope update(*this);
  for (ResultListColumn& column : columns_) {
    if (column.group == group) column.visible = false;
  }
  work_.columnsDirty = true;
}

void CResultControl::SetColumnVisible(int64_t column, bool visible) {
  if (HasColumn(column)) columns_[column].visible = visible;
}

// Leaves the list columns out of date: RebuildListColumns must follow.
void CResultControl::ApplyColumnSpec() {
  const std::vector<std::wstring> titles = SplitItems(columnSpec_);
  const size_t formerCount = columns_.size();
  columns_.resize(titles.size());
  for (size_t column = 0; column < titles.size(); ++column) {
    columns_[column].title = titles[column];
    if (column >= formerCount) columns_[column].width = Measure().LayoutWidth(titles[column]) + 2 * ui::kCellPadding;
  }
}

// Rebuilds the three lookups together with the header, so that they agree on the list column
// numbers. Columns of levels 0, 0 and 1 with the second hidden give the list columns {0, 2}, the
// first list columns by level {0, 1} and a deepest level of 1.
void CResultControl::RebuildListColumns() {
  listColumnToColumn_.clear();
  firstListColumnOfLevel_.clear();
  maxColumnLevel_ = kNoLevel;
  std::vector<ui::ListColumn> shown;
  for (int64_t index = 0; index < std::ssize(columns_); ++index) {
    const ResultListColumn& column = columns_[index];
    if (!column.IsShown()) continue;
    maxColumnLevel_ = std::max<int64_t>(maxColumnLevel_, column.level);
    // The maximum can only grow within the loop, so this never cuts off an entry. A level without
    // a shown column keeps kNoColumn: levels 0 and 2 alone give {0, kNoColumn, 1}.
    firstListColumnOfLevel_.resize(maxColumnLevel_ + 1, ui::kNoColumn);
    int& firstOfLevel = firstListColumnOfLevel_[column.level];
    if (firstOfLevel == ui::kNoColumn) firstOfLevel = static_cast<int>(shown.size());
    listColumnToColumn_.push_back(index);
    shown.push_back({column.title, column.width});
  }
  listView_.Header().SetColumns(std::move(shown));
  AutoSizeColumns();
}

void CResultControl::AutoSizeColumns() {
  if (!listView_.IsAttached()) return;
  for (int listColumn = 0; listColumn < std::ssize(listColumnToColumn_); ++listColumn) {
    ResultListColumn& column = columns_[listColumnToColumn_[listColumn]];
    // The needed width is never below the present one, so columns do not shrink. A width of 50
    // with a text of 80 becomes 113, and the next call finds 113 sufficient and leaves it.
    const int needed = std::max(WidthWithTitle(column), MaxItemTextWidth(listColumn));
    // The index may still list a column that was hidden after the last RebuildListColumns.
    if (!column.IsShown() || needed == column.width) continue;
    column.width = needed + kRoomAfterWidening;
    listView_.Header().SetColumnWidth(listColumn, column.width);
  }
}

int CResultControl::MaxItemTextWidth(int listColumn) const {
  if (listColumn < 0 || listColumn >= std::ssize(listColumnToColumn_)) return 0;
  // Rows added within an update are in the store before they have items, so the count must be held
  // to the items that exist for the span below.
  const size_t itemsMeasured = std::min(rows_.Rows().size(), displayRows_.size());
  int widest = 0;
  for (const ResultRow* row : std::span(displayRows_).first(itemsMeasured)) {
    widest = std::max(widest, Measure().LayoutWidth(row->Cell(listColumnToColumn_[listColumn])));
  }
  return widest;
}

int CResultControl::WidthWithTitle(const ResultListColumn& column) const {
  return std::max(column.width, Measure().LayoutWidth(column.title));
}

}  // namespace kov::pat
