/*
 * Keeps the columns and their widths and works out where each one lies by adding up the widths
 * before it, less the scroll. A press is sorted once, into a divider or a column, and the mouse
 * capture then marks it as in progress: moves drag the divider, and the release may count as a
 * click. New widths end in onWidthChange.
 */
#include "platform/ui/controls/list_header.h"

#include <cstdlib>
#include <utility>

#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kDividerReach = 3;
constexpr int kWidestColumn = 32767;

}  // namespace

Rect TextBoxOfCell(const Rect& cell, int textWidth) {
  // With 20 pixels of slack each side gets 6, with 8 it gets 4. A text too wide for the cell is
  // cut anyway, so it keeps the full padding.
  const int slack = cell.Width() - textWidth;
  return cell.Shrunk(slack < 0 ? kCellPadding : std::min(slack / 2, kCellPadding), 0);
}

void ListHeader::SetColumns(std::vector<ListColumn> columns) {
  // Ends any drag or press first, as its column number may not exist among the new columns.
  ReleaseMouse();
  columns_ = std::move(columns);
  for (ListColumn& column : columns_) column.width = std::clamp(column.width, 0, kWidestColumn);
  if (onWidthChange) onWidthChange();
}

void ListHeader::SetColumnWidth(int column, int width) {
  columns_.at(column).width = std::clamp(width, 0, kWidestColumn);
  if (onWidthChange) onWidthChange();
}

void ListHeader::SetScroll(int pixels) {
  scroll_ = pixels;
  Invalidate();
}

// ColumnRect has the scroll taken off, so it is added back: widths 100 and 50 scrolled by 30 end
// at 120, which gives 150.
int ListHeader::TotalWidth() const { return columns_.empty() ? 0 : ColumnRect(Count() - 1).right + scroll_; }

Rect ListHeader::ColumnRect(int column) const {
  int left = -scroll_;
  for (int before = 0; before < column; ++before) left += columns_[before].width;
  return Rect::At(left, 0, columns_[column].width, Bounds().Height());
}

int ListHeader::ColumnAt(int x) const {
  for (int column = 0; column < Count(); ++column) {
    const Rect area = ColumnRect(column);
    // A column of width 0 is never hit, since its right edge is excluded.
    if (x >= area.left && x < area.right) return column;
  }
  return kNoColumn;
}

int ListHeader::DividerAt(int x) const {
  // From the right, so that a column dragged shut can be opened again.
  for (int column = Count() - 1; column >= 0; --column) {
    // With widths 100 and 0 both dividers lie at 100, and column 1, the shut one, is found.
    if (std::abs(x - ColumnRect(column).right) <= kDividerReach) return column;
  }
  return kNoColumn;
}

void ListHeader::OnPaint(Painter& painter) {
  const auto [width, height] = ClientSize();
  painter.Fill(ClientRect(), theme::kFace);
  for (int column = 0; column < Count(); ++column) {
    const Rect area = ColumnRect(column);
    const std::wstring& title = columns_[column].title;
    painter.Text(TextBoxOfCell(area, Measure().LayoutWidth(title)), title, theme::kText);
    painter.Fill({area.right - 1, 0, area.right, height}, theme::kThumb);
  }
  painter.Fill({0, height - 1, width, height}, theme::kThumb);
}

bool ListHeader::OnMouseDown(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft) return true;
  draggedDivider_ = DividerAt(event.position.x);
  pressedColumn_ = draggedDivider_ == kNoColumn ? ColumnAt(event.position.x) : kNoColumn;
  CaptureMouse();
  return true;
}

bool ListHeader::OnMouseMove(const MouseEvent& event) {
  if (HasCapture() && draggedDivider_ != kNoColumn) {
    // The left edge is worked out anew on each move, as the width callback may change the scroll.
    // A pointer left of it gives a negative width, which is clamped to 0.
    SetColumnWidth(draggedDivider_, event.position.x - ColumnRect(draggedDivider_).left);
  }
  return true;
}

bool ListHeader::OnMouseUp(const MouseEvent& event) {
  if (event.button != MouseButton::kLeft || !HasCapture()) return true;
  ReleaseMouse();
  const bool clicked = pressedColumn_ != kNoColumn && ColumnRect(pressedColumn_).Contains(event.position);
  if (clicked && onClick) onClick(pressedColumn_);
  return true;
}

std::optional<Cursor> ListHeader::CursorAt(Point point) const {
  // During a press the cursor stays with what was pressed, even when the pointer leaves the
  // divider or crosses another.
  const int divider = HasCapture() ? draggedDivider_ : DividerAt(point.x);
  return Cursor{divider == kNoColumn ? CursorKind::kArrow : CursorKind::kResizeWidth};
}

}  // namespace kov::pat::ui
