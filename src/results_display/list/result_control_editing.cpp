// The Edit commands of the results list: copying and deleting.
#include <numeric>

#include "platform/ui/dialog.h"
#include "results_display/list/result_control.h"
#include "results_display/resources/results_resources.h"

namespace kov::pat {
namespace {

// The separator stays empty until a shown column has been written, and hidden columns leave no
// gap: cells a, b and c with b hidden give "a", a TAB and "c".
template <typename FieldOfColumn>
void AppendLine(std::wstring& text, std::span<const ResultListColumn> columns, const FieldOfColumn& fieldOf) {
  std::wstring_view separator;
  for (int64_t column = 0; column < std::ssize(columns); ++column) {
    if (!columns[column].IsShown()) continue;
    text.append(separator).append(fieldOf(column));
    separator = L"\t";
  }
  text += L"\r\n";
}

std::vector<int> SelectedOrAllItems(const ui::ListView& list) {
  if (list.SelectedCount() > 0) return list.SelectedItems();
  std::vector<int> items(list.ItemCount());
  std::iota(items.begin(), items.end(), 0);
  return items;
}

}  // namespace

void CResultControl::OnCommand(int command) {
  switch (command) {
    case resources::kCopy:
      return OnEditCopy();
    case resources::kCopyWithHeaders:
      return OnEditCopyWithHeaders();
    case resources::kSelectAll:
      return OnEditSelectAll();
    case resources::kDelete:
      return OnEditDelete();
    case resources::kDeleteAll:
      return OnEditDeleteAll();
    default:
      return;
  }
}

void CResultControl::ShowContextMenu(ui::Point point) { popupMenu_.Open(listView_, point, resources::kEditMenu); }

std::vector<RowKey> CResultControl::CopyToClipboard(bool withHeaders) {
  std::wstring text;
  if (withHeaders && !columns_.empty()) {
    AppendLine(text, columns_, [this](int64_t column) { return columns_[column].title; });
  }
  std::vector<RowKey> keys;
  for (const int item : SelectedOrAllItems(listView_)) {
    const ResultRow* row = DisplayedRow(item);
    // An item can lack a row while the list view and the display rows differ in length; it is left
    // out of both the text and the keys.
    if (row == nullptr) continue;
    keys.push_back(row->key);
    AppendLine(text, columns_, [row](int64_t column) { return row->Cell(column); });
  }
  // Outside a dialog nothing is copied, yet the keys are still returned.
  if (ui::Dialog* dialog = Root()) dialog->SetClipboardText(text);
  return keys;
}

// Rows are queued in an inner scope, so that, unless an outer update is open, the display has been
// rebuilt before the selection is read again. With items 1 and 2 of five selected, the rows of
// items 3 and 4 move up into the selected places and have to be recorded as selected.
void CResultControl::DeleteSelectedRows() {
  if (listView_.SelectedCount() == 0) return;
  const int64_t markedBefore = MarkedCount();
  {
    const UpdateScope update(*this);
    work_.rowsDirty = true;
    for (const int item : listView_.SelectedItems()) {
      listView_.SetItemState(item, 0, ui::kItemFocused);
      const ResultRow* row = DisplayedRow(item);
      // Queuing a row takes its whole tree along, so a second selected row of the same tree is
      // already queued.
      if (row != nullptr && !rows_.IsQueued(row->key)) rows_.QueueTreeOf(row->key);
    }
  }

  // The items that are still selected now show other rows.
  bool marksChanged = false;
  // The compound assignment evaluates its right side every time, so every selected item is
  // recorded even after the first change.
  for (const int item : listView_.SelectedItems()) marksChanged |= RecordRowState(item, {0, ui::kItemSelected});
  // The count catches the case in which marked rows went and no new row took their place.
  if (marksChanged || MarkedCount() < markedBefore) UpdateSelectionMarks();
}

// The selection is cleared while its items still have rows, as ClearRows drops the marks without
// reporting them. The key counter is reset before the scope ends, so a row that a removal callback
// adds in that update is numbered from 1 too.
void CResultControl::DeleteAllRows() {
  ClearSelection();
  const UpdateScope update(*this);
  ClearRows();
  lastRowKey_ = 0;
}

void CResultControl::OnEditDeleteAll() {
  // With an empty display the command does nothing, so pending rows stay and the keys run on.
  if (ItemCount() > 0) DeleteAllRows();
}

}  // namespace kov::pat
