// The selection of the results list, and the marks that follow it.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "results_display/interactive/interactive_session.h"
#include "results_display/list/result_control.h"

namespace kov::pat {
namespace {

// Where a marquee looks for the item on a line: just inside the list.
constexpr int kProbeX = 5;
constexpr int kProbeInset = 2;

constexpr ui::ItemChange kDeselection{ui::kItemSelected, 0};

bool IsSelected(const ResultRow& row) { return (row.state & ui::kItemSelected) != 0; }

}  // namespace

void CResultControl::SelectAllRows() {
  if (ItemCount() == 0) return;
  selectAllInProgress_ = true;
  markedRows_.Clear();
  for (int item = 0; item < ItemCount(); ++item) {
    listView_.SetItemState(item, ui::kItemSelected, ui::kItemSelected);
    MarkRow(DisplayedRow(item));
  }
  if (onRowMarked_) UpdateSelectionMarks();
  selectAllInProgress_ = false;
}

void CResultControl::ClearSelection() {
  const bool wasSuppressed = std::exchange(suppressMarkUpdate_, true);
  listView_.ClearStates();
  if (!wasSuppressed) {
    suppressMarkUpdate_ = false;
    UpdateSelectionMarks();
  }
  markedRows_.Clear();
}

bool CResultControl::MarkRow(ResultRow* row) {
  if (!onRowMarked_ || row == nullptr || markedRows_.Contains(row)) return false;
  markedRows_.Add(row);
  Report(onRowMarked_, *row);
  return true;
}

bool CResultControl::UnmarkRow(const ResultRow* row) {
  if (!markedRows_.Remove(row)) return false;
  Report(onRowUnmarked_, *row);
  return true;
}

// Begins with the item's row, and goes on through the marks for as long as there are more of them than selected items.
bool CResultControl::UnmarkDeselectedRows(int item) {
  const auto unmarkIfDeselected = [this](const ResultRow* row) {
    return row != nullptr && !IsSelected(*row) && UnmarkRow(row);
  };
  bool changed = unmarkIfDeselected(DisplayedRow(item));
  for (size_t slot = 0; HasSurplusMarks() && slot < markedRows_.Slots().size(); ++slot) {
    changed |= unmarkIfDeselected(markedRows_.Slots()[slot]);
  }
  return changed;
}

bool CResultControl::TrackRowState(int item, ui::ItemChange change) {
  if (selectAllInProgress_) return false;
  if (change.Gains(ui::kItemSelected)) {
    const bool marked = MarkRow(DisplayedRow(item));
    const bool unmarked = HasSurplusMarks() && UnmarkDeselectedRows(FirstMarkedItem());
    return marked || unmarked;
  }
  return change.Loses(ui::kItemSelected | ui::kItemFocused) && UnmarkDeselectedRows(item);
}

// Brings the row's state up to date, then the marks. True when the marks have changed.
bool CResultControl::RecordRowState(int item, ui::ItemChange change) {
  if (ResultRow* row = DisplayedRow(item)) {
    if (change.Gains(ui::kItemSelected)) row->state |= ui::kItemSelected;
    if (change.Loses(ui::kItemSelected)) row->state &= ~ui::kItemSelected;
  }
  return TrackRowState(item, change);
}

int CResultControl::FirstMarkedItem() const {
  const int64_t slot = MarkedSlotAt(0);
  if (slot == kNoSlot) return ui::kNoItem;
  const auto found = std::ranges::find(displayRows_, markedRows_.Slots()[slot]->key, &ResultRow::key);
  return found == displayRows_.end() ? ui::kNoItem : static_cast<int>(found - displayRows_.begin());
}

int64_t CResultControl::MarkedSlotAt(int64_t n) const {
  const std::vector<ResultRow*>& slots = markedRows_.Slots();
  for (int64_t slot = 0; slot < std::ssize(slots); ++slot) {
    if (slots[slot] != nullptr && n-- == 0) return slot;
  }
  return kNoSlot;
}

bool CResultControl::IsTagMarked(int64_t tag) const {
  return std::ranges::any_of(markedRows_.Slots(), [tag](const ResultRow* row) { return row && row->tag == tag; });
}

void CResultControl::UpdateSelectionMarks() {
  if (!suppressMarkUpdate_) RefreshSessionOverlay();
}

void CResultControl::RefreshSessionOverlay() {
  const InteractiveSession* session = GetInteractiveSession();
  if (session == nullptr) return;
  ResultRowList<SessionSource*> sources;
  session->MarkItem(sources);
  for (SessionSource* source [[maybe_unused]] : sources) {
    if (const SessionDisplay* display = GetSessionDisplay()) display->MarkOverlayModified();
  }
}

void CResultControl::OnListItemChanged(int item, ui::ItemChange change) {
  if (marquee_.active) FollowMarquee();
  if (!RecordRowState(item, change)) return;
  if (marquee_.changesExpected > 0) {
    if (--marquee_.changesExpected > 0) return;
    suppressMarkUpdate_ = false;
  }
  UpdateSelectionMarks();
}

void CResultControl::OnListOdStateChanged(int first, int last, ui::ItemChange change) {
  bool marksChanged = false;
  for (int item = first; item <= last; ++item) marksChanged |= RecordRowState(item, change);
  if (marksChanged) UpdateSelectionMarks();
}

void CResultControl::OnListMarqueeBegin(ui::Point point) {
  marquee_ = {true, IsInsideColumns(point.x), listView_.HitTest({kProbeX, point.y}).item};
}

void CResultControl::FollowMarquee() {
  const ui::Point pointer = listView_.MousePosition();
  const bool inColumns = IsInsideColumns(pointer.x);
  if (std::exchange(marquee_.inColumns, inColumns) != inColumns) {
    suppressMarkUpdate_ = true;
    marquee_.changesExpected = MarqueeSpan(pointer);
  } else if (inColumns) {
    suppressMarkUpdate_ = false;
  }
}

// The number of items from the marquee's start to the line of a point.
int CResultControl::MarqueeSpan(ui::Point point) const {
  const ui::Rect lines = listView_.ItemArea().Shrunk(0, kProbeInset);
  const int y = std::max(std::min(point.y, lines.bottom), lines.top);
  return std::abs(listView_.HitTest({kProbeX, y}).item - marquee_.startItem) + 1;
}

bool CResultControl::IsInsideColumns(int x) const {
  int64_t totalWidth = 0;
  for (const ResultListColumn& column : columns_) totalWidth += column.width;
  return x < totalWidth;
}

void CResultControl::OnListClick(const ui::ListHit& hit) {
  // A marquee that spanned more items than it changed still owes its refresh.
  const bool refreshOwed = std::exchange(marquee_, {}).changesExpected > 0;
  if (std::exchange(suppressMarkUpdate_, false) || refreshOwed) UpdateSelectionMarks();
  if (hit.item == ui::kNoItem) {
    const int marked = FirstMarkedItem();
    if (marked != ui::kNoItem && TrackRowState(marked, kDeselection)) UpdateSelectionMarks();
  }
  if (treeMode_ && hit.onIcon) OnStateIconClick(hit.item, hit.column);
}

}  // namespace kov::pat
