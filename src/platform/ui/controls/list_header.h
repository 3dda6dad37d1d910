#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace kov::pat::ui {

inline constexpr int kNoColumn = -1;
inline constexpr int kCellPadding = 6;  // left and right of the text of a title or a cell

// Where a title or a cell has its text. The padding gives way to a text that would just fit without it.
Rect TextBoxOfCell(const Rect& cell, int textWidth);

struct ListColumn {
  std::wstring title;
  int width = 0;
};

// The titles above a list. The user can click them and drag the lines between them.
class ListHeader : public Window {
 public:
  std::function<void(int column)> onClick;
  std::function<void()> onWidthChange;

  const std::vector<ListColumn>& Columns() const { return columns_; }
  void SetColumns(std::vector<ListColumn> columns);
  void SetColumnWidth(int column, int width);
  // How many pixels of the columns are out of view on the left.
  void SetScroll(int pixels);

  int Count() const { return static_cast<int>(columns_.size()); }
  int TotalWidth() const;
  Rect ColumnRect(int column) const;
  int ColumnAt(int x) const;

 protected:
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnMouseMove(const MouseEvent& event) override;
  bool OnMouseUp(const MouseEvent& event) override;
  std::optional<Cursor> CursorAt(Point point) const override;

 private:
  int DividerAt(int x) const;

  std::vector<ListColumn> columns_;
  int scroll_ = 0;
  int pressedColumn_ = kNoColumn;
  int draggedDivider_ = kNoColumn;
};

}  // namespace kov::pat::ui
