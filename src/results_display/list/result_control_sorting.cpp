// Sorting the display of the results list.
#include <algorithm>

#include "results_display/list/cell_text.h"
#include "results_display/list/result_control.h"

namespace kov::pat {

void CResultControl::OnListColumnClick(int listColumn) {
  if (!headerSortDisabled_) SortByColumn(listColumnToColumn_[listColumn]);
}

void CResultControl::SortByColumn(int64_t column) {
  ClearSelection();
  bool ascending = true;
  if (toggleSortDirection_) {
    ascending = column != sortColumn_ || sortAscending_;
    sortColumn_ = column;
    sortAscending_ = !ascending;
  }
  const SortContext context{column, *this, ascending};
  SortRows([&](RowKey first, RowKey second) { return CompareResultRows(first, second, context); });
}

void CResultControl::SortRows(const RowComparator& comparator) {
  ClearSelection();
  std::ranges::stable_sort(
      displayRows_, [&](RowKey first, RowKey second) { return comparator(first, second) < 0; }, &ResultRow::key);
  listView_.Invalidate();
}

int CompareResultRows(RowKey first, RowKey second, const SortContext& context) {
  const ResultRow* firstRow = context.control.FindRowByKey(first);
  const ResultRow* secondRow = context.control.FindRowByKey(second);
  if (firstRow == nullptr || secondRow == nullptr) return 0;
  const int order = CompareCellTexts(firstRow->Cell(context.column), secondRow->Cell(context.column));
  return context.control.TogglesSortDirection() && !context.ascending ? -order : order;
}

}  // namespace kov::pat
