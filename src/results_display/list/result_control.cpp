// The results list as a window, and the batching of its changes.
#include "results_display/list/result_control.h"

#include <atomic>
#include <utility>

#include "results_display/resources/results_resources.h"

namespace kov::pat {
namespace {

constexpr int kListViewId = 6692;
constexpr int kSideMargin = 10;
constexpr int kTopAndBottomMargin = 12;

std::atomic<int64_t> windowCounter = 0;

}  // namespace

CResultControl::CResultControl(bool treeMode) : treeMode_(treeMode) {
  listView_.SetId(kListViewId);
  popupMenu_.onCommand = [this](int command) { OnCommand(command); };
}

// Clearing is an update of its own, so rows that are still here are reported to the removal
// callback during destruction. What that callback refers to must outlive the control.
CResultControl::~CResultControl() { ClearRows(); }

bool CResultControl::Create(ui::Window& parent, const ui::Rect& bounds, int id) {
  SetText(L"Result_Control_" + std::to_wstring(windowCounter++));
  if (parent.Root() == nullptr) return false;
  SetId(id);
  Attach(parent, bounds);
  return true;
}

void CResultControl::OnCreate() {
  listView_.Attach(*this, ClientRect().Shrunk(kSideMargin, kTopAndBottomMargin));
  InitImageList(treeMode_);
  if (!treeMode_) ApplyColumnSpec();
  // The columns must be ready before the pending rows are flushed: rows are collected down to the
  // deepest shown level, and their cells are looked up through the list column index.
  RebuildListColumns();
  FlushPendingRows();
}

void CResultControl::OnDestroy() {
  popupMenu_.Close();
  ClearRows();
}

void CResultControl::OnSize(ui::SizeType /*type*/, ui::Size /*size*/) {
  listView_.SetBounds(ClientRect().Shrunk(kSideMargin, kTopAndBottomMargin));
}

bool CResultControl::PreTranslateMessage(const ui::KeyEvent& keys) {
  const std::optional<int> command = ui::TranslateAccelerator(resources::kEditAccelerators, keys);
  if (!command || !IsAttached()) return false;
  OnCommand(*command);
  return true;
}

// The depth stays at 1 while the work is done. An update that a callback opens therefore goes to 2
// and back without starting a nested rebuild, and the loop picks up what it left. A callback that
// makes new changes each time keeps the loop going.
void CResultControl::EndUpdate() {
  // Callbacks run within the update, and what they change is the next round's work.
  while (updateDepth_ == 1 && (work_.columnsDirty || work_.TouchesRows())) DoPendingWork();
  if (updateDepth_ > 0) --updateDepth_;
}

void CResultControl::DoPendingWork() {
  // Taking the work out first leaves an empty record, so that changes made by callbacks are not
  // mixed with those being handled.
  PendingWork work = std::exchange(work_, {});
  if (work.columnsDirty) {
    const int64_t formerMaxLevel = maxColumnLevel_;
    RebuildListColumns();
    // Rows are collected down to the deepest shown level, so a new deepest level changes which
    // rows have items.
    work.rowsDirty |= maxColumnLevel_ != formerMaxLevel;
  }
  if (work.TouchesRows()) RebuildRows(work);
}

void CResultControl::Report(const RowCallback& callback, const ResultRow& row) {
  // Through a copy, because a callback may replace itself.
  if (const RowCallback copy = callback) copy(row.key, this, row.userData);
}

}  // namespace kov::pat
