// The list's states, layout and painting.
#include "platform/ui/controls/list_view.h"

#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kBarThickness = 16;
constexpr int kRowPadding = 2;
constexpr int kHeaderPadding = 4;
constexpr int kIconSize = 16;
constexpr int kIconIndent = 2;

}  // namespace

ListView::ListView(ListOwner& owner, Selecting selecting) : owner_(owner), selecting_(selecting) {
  header_.onClick = [this](int column) { owner_.OnListColumnClick(column); };
  header_.onWidthChange = [this] { LayOut(); };
  // The vertical bar counts in items and the horizontal one in pixels, so their steps are 1 and a
  // row's height. ScrollBy takes a distance, hence the subtraction.
  verticalBar_.onScroll = [this](ScrollCode code, int thumb) {
    ScrollBy(verticalBar_, verticalBar_.PositionAfter(code, thumb, 1) - verticalBar_.Position());
  };
  horizontalBar_.onScroll = [this](ScrollCode code, int thumb) {
    ScrollBy(horizontalBar_, horizontalBar_.PositionAfter(code, thumb, RowHeight()) - horizontalBar_.Position());
  };
}

void ListView::SetItemCount(int count) {
  // Items about to go are deselected while their flags still exist, or selectedCount_ would go on
  // counting them. With items 1 and 4 of 5 selected, a cut to 3 leaves a count of 1. The owner is
  // not told of these changes.
  for (int item = count; item < ItemCount(); ++item) StoreSelected(item, false);
  selected_.resize(count);
  if (focusedItem_ >= count) focusedItem_ = kNoItem;
  if (anchorItem_ >= count) anchorItem_ = kNoItem;
  LayOut();
}

ItemState ListView::StateOf(int item) const {
  if (item < 0 || item >= ItemCount()) return 0;
  return (selected_[item] ? kItemSelected : 0) | (item == focusedItem_ ? kItemFocused : 0);
}

// Only the bits in `mask` change: a selected and focused item given state 0 with mask
// kItemSelected stays focused. The owner is called only if something changed, and after the new
// state is stored.
void ListView::SetItemState(int item, ItemState state, ItemState mask) {
  if (item < 0 || item >= ItemCount()) return;
  const ItemChange change{StateOf(item), (StateOf(item) & ~mask) | (state & mask)};
  if (change.after == change.before) return;
  if (change.Gains(kItemFocused)) {
    // At most one item has the focus. The nested call takes it from the old item, so the owner
    // hears of that loss before this item's gain.
    SetItemState(focusedItem_, 0, kItemFocused);
    focusedItem_ = item;
  } else if (change.Loses(kItemFocused)) {
    focusedItem_ = kNoItem;
  }
  StoreSelected(item, (change.after & kItemSelected) != 0);
  Invalidate();
  owner_.OnListItemChanged(item, change);
}

// Keeps selectedCount_ equal to the number of flags set, which SelectedItems and ClearStates rely
// on to know when to stop. Setting a flag to what it already is must therefore not count.
void ListView::StoreSelected(int item, bool selected) {
  if (item >= ItemCount() || selected_[item] == selected) return;
  selected_[item] = selected;
  selectedCount_ += selected ? 1 : -1;
}

void ListView::ClearStates() {
  // Stops once nothing is selected. An item both selected and focused loses both in one change; a
  // focused item that is not selected may lie beyond the stop, so it is dealt with after the loop.
  for (int item = 0; item < ItemCount() && selectedCount_ > 0; ++item) {
    SetItemState(item, 0, kItemSelected | kItemFocused);
  }
  SetItemState(focusedItem_, 0, kItemFocused);
}

std::vector<int> ListView::SelectedItems() const {
  std::vector<int> items;
  // There is no check against the item count: the loop ends because selectedCount_ matches the
  // flags. The items come in ascending order.
  for (int item = 0; static_cast<int>(items.size()) < selectedCount_; ++item) {
    if (selected_[item]) items.push_back(item);
  }
  return items;
}

// The extra pixel is the grid line at the bottom of the row. A line height of 15 gives 19, one of
// 12 gives 17.
int ListView::RowHeight() const { return std::max(Measure().LineHeight() + 2 * kRowPadding, kIconSize + 1); }

// Counts whole rows only, and at least 1, which also keeps the bounds of the clamp in
// EnsureVisible in order.
int ListView::ItemsPerPage() const { return std::max(itemArea_.Height() / RowHeight(), 1); }

void ListView::EnsureVisible(int item) {
  // Scrolls no further than needed. With 5 rows to a page, item 12 is in view for top items 8 to
  // 12: a top of 3 becomes 8, 20 becomes 12, and 10 stays.
  ScrollBy(verticalBar_, std::clamp(TopItem(), item - ItemsPerPage() + 1, item) - TopItem());
}

void ListView::ScrollBy(ScrollBar& bar, int distance) {
  bar.SetPosition(bar.Position() + distance);
  header_.SetScroll(horizontalBar_.Position());
  Invalidate();
}

// Where the top left corner of item 0 lies in the list's coordinates, often outside the view. With
// rows of 19 pixels and item 10 on top, it is 190 pixels above the item area.
Point ListView::ContentOrigin() const {
  return itemArea_.Origin() - Point{horizontalBar_.Position(), TopItem() * RowHeight()};
}

Rect ListView::RowRect(int item) const {
  return Rect::At(ContentOrigin() + Point{0, item * RowHeight()}, {header_.TotalWidth(), RowHeight()});
}

Rect ListView::CellRect(int item, int column) const {
  const Rect row = RowRect(item);
  // Left and right come from the header, which has already taken off the horizontal scroll, so
  // cells stay under their titles.
  const Rect title = header_.ColumnRect(column).Moved(header_.Bounds().Origin());
  return {title.left, row.top, title.right, row.bottom};
}

Rect ListView::IconRect(const Rect& cell) const {
  // In a narrow column the icon's area is cut at the cell's edge and does not reach into the next
  // column.
  return Rect::At(cell.left + kIconIndent, cell.top, kIconSize, RowHeight()).Intersection(cell);
}

ListHit ListView::HitTest(Point point) const {
  if (!itemArea_.Contains(point)) return {};
  // The point is inside the item area, at or below the content's origin, so the division does not
  // round a negative number.
  const int item = (point.y - ContentOrigin().y) / RowHeight();
  const int column = header_.ColumnAt(point.x - header_.Bounds().left);
  if (item >= ItemCount() || column == kNoColumn) return {};
  const bool hasIcon = owner_.OnListGetDispInfo(item, column).icon != nullptr;
  return {item, column, hasIcon && IconRect(CellRect(item, column)).Contains(point)};
}

void ListView::OnCreate() {
  header_.Attach(*this, Rect{});
  verticalBar_.Attach(*this, Rect{});
  horizontalBar_.Attach(*this, Rect{});
}

void ListView::LayOut() {
  const Rect inside = ClientRect().Shrunk(1, 1);
  const int thickness = Measure().Scaled(kBarThickness);
  const int headerHeight = header_.Count() > 0 ? Measure().LineHeight() + 2 * kHeaderPadding : 0;
  itemArea_ = {inside.left, inside.top + headerHeight, inside.right, inside.bottom};

  // Either bar takes room and can so make the other one necessary.
  for (int pass = 0; pass < 2; ++pass) {
    // Say 5 rows of 19 fit into 100 pixels, and there are 5 items but columns too wide. The first
    // pass adds only the horizontal bar; of the 84 pixels left, 4 rows fit, so the second adds the
    // vertical one. Room is only ever taken away, so two passes settle it. A bar that is not
    // needed ends up with no thickness.
    if (ItemCount() > ItemsPerPage()) itemArea_.right = inside.right - thickness;
    if (header_.TotalWidth() > itemArea_.Width()) itemArea_.bottom = inside.bottom - thickness;
  }
  header_.SetVisible(headerHeight > 0);
  header_.SetBounds({inside.left, inside.top, itemArea_.right, itemArea_.top});
  verticalBar_.SetBounds({itemArea_.right, inside.top, inside.right, itemArea_.bottom});
  verticalBar_.SetRange({0, ItemCount() - 1, ItemsPerPage()});
  horizontalBar_.SetBounds({inside.left, itemArea_.bottom, itemArea_.right, inside.bottom});
  horizontalBar_.SetRange({0, header_.TotalWidth() - 1, itemArea_.Width()});
  header_.SetScroll(horizontalBar_.Position());
  Invalidate();
}

void ListView::OnPaint(Painter& painter) {
  painter.Fill(ClientRect(), theme::kTrough);
  // Shows the focus also while no item has it, as when Tab has just moved here.
  painter.Outline(ClientRect(), HasFocus() ? theme::kAccent : theme::kBorder);

  // Clipped to the items, but still in the list's coordinates.
  Painter items = painter.Within(itemArea_).Within(ClientRect().Moved(Point{} - itemArea_.Origin()));
  items.Fill(itemArea_, theme::kPaper);
  PaintGrid(items);
  // Goes one row beyond the full ones, to draw the row that may be cut off at the bottom.
  for (int item = TopItem(); item < ItemCount() && item <= TopItem() + ItemsPerPage(); ++item) PaintItem(items, item);
  items.DottedOutline(MarqueeRect().Moved(ContentOrigin()), theme::kText);
}

void ListView::PaintGrid(Painter& painter) const {
  if (header_.Count() == 0) return;
  // The top item starts flush with the area, so the lines do not depend on the vertical scroll.
  // They go on below the last item.
  for (int y = itemArea_.top + RowHeight(); y <= itemArea_.bottom; y += RowHeight()) {
    painter.Fill({itemArea_.left, y - 1, itemArea_.right, y}, theme::kGrid);
  }
  for (int column = 0; column < header_.Count(); ++column) {
    // Only the x of the cell is used, so item 0 serves even in an empty list.
    const int x = CellRect(0, column).right;
    painter.Fill({x - 1, itemArea_.top, x, itemArea_.bottom}, theme::kGrid);
  }
}

void ListView::PaintItem(Painter& painter, int item) {
  Rect band = RowRect(item);
  --band.bottom;  // the grid line
  if (selected_[item]) painter.Fill(band, theme::kAccent);
  const Colour ink = selected_[item] ? theme::kTextOnAccent : theme::kText;
  for (int column = 0; column < header_.Count(); ++column) {
    Rect area = CellRect(item, column);
    const ListCell cell = owner_.OnListGetDispInfo(item, column);
    if (cell.icon != nullptr) {
      painter.DrawIcon(IconRect(area), *cell.icon, ink);
      // The text is fitted into what the icon leaves of the cell.
      area.left += kIconSize;
    }
    painter.Text(TextBoxOfCell(area, Measure().LayoutWidth(cell.text)), cell.text, ink);
  }
  // Drawn last, so that neither the selection's fill nor the cells cover it.
  if (item == focusedItem_ && HasFocus()) painter.DottedOutline(band, ink);
}

}  // namespace kov::pat::ui
