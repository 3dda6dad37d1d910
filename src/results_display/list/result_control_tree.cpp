// The results list as a tree: state icons, and opening and closing rows.
#include <algorithm>
#include <utility>

#include "results_display/list/result_control.h"
#include "results_display/resources/results_resources.h"

namespace kov::pat {

void CResultControl::InitImageList(bool treeMode) {
  const UpdateScope update(*this);
  treeMode_ = treeMode;
  work_.rowsDirty |= treeMode;
  listView_.Invalidate();
}

void CResultControl::SetAllExpanded(bool expanded) {
  if (!treeMode_) return;
  const UpdateScope update(*this);
  for (RowStore::TopRow& top : rows_.Rows()) {
    top.row.ForEachInSubtree([expanded](ResultRow& row) { row.expanded.assign(row.expanded.size(), expanded); });
  }
  expandAll_ = expanded;
  work_.expandDirty = true;
}

// The first list column of every level but the highest has an icon, if only a blank one.
const ui::Icon* CResultControl::StateIconOf(const ResultRow& row, int listColumn) const {
  const int64_t level = std::ranges::find(firstListColumnOfLevel_, listColumn) - firstListColumnOfLevel_.begin();
  if (!treeMode_ || level >= maxColumnLevel_) return nullptr;
  const RowStateIcon state = row.StateIcon(level, maxColumnLevel_);
  if (state == RowStateIcon::kNone) return &resources::kBlankIcon;
  return state == RowStateIcon::kExpanded ? &resources::kExpandedIcon : &resources::kCollapsedIcon;
}

void CResultControl::OnStateIconClick(int item, int listColumn) {
  ResultRow* row = DisplayedRow(item);
  if (row == nullptr || listColumn >= std::ssize(listColumnToColumn_)) return;
  const UpdateScope update(*this);
  work_.expandDirty = true;
  if (!row->ToggleExpansion(columns_[listColumnToColumn_[listColumn]].level, maxColumnLevel_)) return;

  // Item numbers below the clicked one are about to mean other rows.
  const bool wasSuppressed = std::exchange(suppressMarkUpdate_, true);
  ClearSelection();
  suppressMarkUpdate_ = wasSuppressed;
  listView_.SetItemState(item, ui::kItemSelected, ui::kItemSelected);
}

}  // namespace kov::pat
