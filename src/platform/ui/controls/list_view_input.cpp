// How the mouse and the keyboard select in a list and scroll it.
#include <cstdlib>

#include "platform/ui/controls/list_view.h"

namespace kov::pat::ui {
namespace {

constexpr int kDragThreshold = 4;
constexpr int kItemsPerWheelStep = 3;
constexpr ItemState kSelectedAndFocused = kItemSelected | kItemFocused;

}  // namespace

void ListView::DeselectOutside(int first, int last) {
  for (const int item : SelectedItems()) {
    if (item < first || item > last) SetItemState(item, 0, kSelectedAndFocused);
  }
}

void ListView::SelectOnly(int item) {
  DeselectOutside(item, item);
  SetItemState(item, kSelectedAndFocused, kSelectedAndFocused);
  anchorItem_ = item;
}

void ListView::Toggle(int item) {
  // The focus leaves first, so that the owner sees a deselected item lose both states, as it does in a plain click.
  const bool select = (StateOf(item) & kItemSelected) == 0;
  SetItemState(item, select ? kSelectedAndFocused : 0, kSelectedAndFocused);
  SetItemState(item, kItemFocused, kItemFocused);
  anchorItem_ = item;
}

void ListView::ExtendTo(int item, bool keepOthers) {
  if (anchorItem_ == kNoItem) anchorItem_ = item;
  const int first = std::min(anchorItem_, item);
  const int last = std::max(anchorItem_, item);
  if (!keepOthers) DeselectOutside(first, last);
  if (last >= ItemCount()) return;  // the owner has removed items in answer
  for (int inRange = first; inRange <= last; ++inRange) StoreSelected(inRange, true);
  Invalidate();
  owner_.OnListOdStateChanged(first, last, {0, kItemSelected});
  SetItemState(item, kItemFocused, kItemFocused);
}

void ListView::SelectByClick(int item, Modifiers modifiers) {
  if (modifiers == Modifiers{}) return SelectOnly(item);
  if (item == kNoItem) return;
  if (modifiers.shift) return ExtendTo(item, modifiers.control);
  Toggle(item);
}

bool ListView::OnMouseDown(const MouseEvent& event) {
  if (press_ || !itemArea_.Contains(event.position)) return true;
  const ListHit hit = HitTest(event.position);
  const Modifiers modifiers = Allowed(event.modifiers);
  if (event.button == MouseButton::kRight) {
    if ((StateOf(hit.item) & kItemSelected) == 0 && !modifiers.control) SelectOnly(hit.item);
    return true;
  }
  SelectByClick(hit.item, modifiers);
  if (event.doubleClick && hit.item != kNoItem && !hit.onIcon && modifiers == Modifiers{}) {
    owner_.OnListDoubleClick(hit.item);
    return true;
  }
  press_ = Press{event.position - ContentOrigin(), modifiers.control};
  CaptureMouse();
  return true;
}

bool ListView::OnMouseMove(const MouseEvent& event) {
  if (!press_ || selecting_ == Selecting::kOne) return true;
  if (!press_->marqueeEnd) {
    const Point moved = event.position - ContentOrigin() - press_->start;
    if (std::max(std::abs(moved.x), std::abs(moved.y)) < kDragThreshold) return true;
    BeginMarquee(*press_);
  }
  MoveMarquee(event.position);
  return true;
}

bool ListView::OnMouseUp(const MouseEvent& event) {
  if (event.button == MouseButton::kRight) {
    if (!press_ && itemArea_.Contains(event.position)) owner_.OnListRightClick(event.position);
  } else if (press_) {
    ListHit hit = HitTest(event.position);
    if (press_->marqueeEnd) hit.onIcon = false;
    EndPress(hit);
  }
  return true;
}

void ListView::EndPress(const ListHit& hit) {
  if (!press_) return;
  press_.reset();
  ReleaseMouse();
  Invalidate();
  owner_.OnListClick(hit);
}

void ListView::BeginMarquee(Press& press) {
  press.marqueeEnd = press.start;
  const Point start = press.start + ContentOrigin();
  if (press.toggles) {
    // The press has toggled its own item, which the marquee is going to cover.
    press.selectionBefore = selected_;
    if (const int item = HitTest(start).item; item != kNoItem) press.selectionBefore[item].flip();
  }
  owner_.OnListMarqueeBegin(start);
}

Rect ListView::MarqueeRect() const {
  if (!press_ || !press_->marqueeEnd) return {};
  return Rect::At(press_->start, {1, 1}).Union(Rect::At(*press_->marqueeEnd, {1, 1}));
}

void ListView::MoveMarquee(Point point) {
  if (!press_ || itemArea_.IsEmpty()) return;
  const Point inView{std::clamp(point.x, itemArea_.left, itemArea_.right - 1),
                     std::clamp(point.y, itemArea_.top, itemArea_.bottom - 1)};
  press_->marqueeEnd = inView - ContentOrigin();
  press_->selectionBefore.resize(ItemCount());
  const std::vector<bool> before = press_->selectionBefore;

  const Rect marquee = MarqueeRect();
  const bool touchesColumns = marquee.left < header_.TotalWidth();
  const int first = marquee.top / RowHeight();
  const int last = (marquee.bottom - 1) / RowHeight();
  for (int item = 0; item < static_cast<int>(before.size()); ++item) {
    const bool covered = touchesColumns && item >= first && item <= last;
    const bool select = covered != before[item];
    SetItemState(item, select ? kItemSelected : 0, select ? kItemSelected : kSelectedAndFocused);
  }
  Invalidate();
}

void ListView::OnMouseHeld() {
  const Point point = MousePosition();
  if (MarqueeRect().IsEmpty() || (point.y >= itemArea_.top && point.y < itemArea_.bottom)) return;
  // The further the pointer is outside, the faster the list scrolls.
  const int beyond = point.y - (point.y < itemArea_.top ? itemArea_.top + RowHeight() : itemArea_.bottom - RowHeight());
  ScrollBy(verticalBar_, beyond / RowHeight());
  MoveMarquee(point);
}

bool ListView::OnMouseWheel(const MouseEvent& event) {
  const int items = event.wheelSteps * kItemsPerWheelStep;
  if (event.modifiers.shift) {
    ScrollBy(horizontalBar_, items * RowHeight());
  } else {
    ScrollBy(verticalBar_, items);
  }
  return true;
}

std::optional<int> ListView::ItemAfterKey(Key key) const {
  // Paging goes to the edge of the view first, and from there a page further.
  const int page = std::max(ItemsPerPage() - 1, 1);
  const int bottomItem = TopItem() + ItemsPerPage() - 1;
  switch (key) {
    case Key::kUp:
      return focusedItem_ == kNoItem ? TopItem() : focusedItem_ - 1;
    case Key::kDown:
      return focusedItem_ == kNoItem ? TopItem() : focusedItem_ + 1;
    case Key::kHome:
      return 0;
    case Key::kEnd:
      return ItemCount() - 1;
    case Key::kPageUp:
      return focusedItem_ > TopItem() || focusedItem_ == kNoItem ? TopItem() : focusedItem_ - page;
    case Key::kPageDown:
      return focusedItem_ < bottomItem ? bottomItem : focusedItem_ + page;
    default:
      return std::nullopt;
  }
}

bool ListView::OnKeyDown(const KeyEvent& event) {
  const Modifiers modifiers = Allowed(event.modifiers);
  if (event.key == Key::kLeft || event.key == Key::kRight) {
    ScrollBy(horizontalBar_, event.key == Key::kLeft ? -RowHeight() : RowHeight());
    return true;
  }
  if (event.character == L' ' && focusedItem_ != kNoItem) {
    SelectByClick(focusedItem_, modifiers);
    return true;
  }
  const std::optional<int> wanted = ItemAfterKey(event.key);
  if (!wanted || ItemCount() == 0) return wanted.has_value();
  const int item = std::clamp(*wanted, 0, ItemCount() - 1);
  if (modifiers == kControl) {
    SetItemState(item, kItemFocused, kItemFocused);
  } else {
    SelectByClick(item, modifiers);
  }
  EnsureVisible(item);
  return true;
}

}  // namespace kov::pat::ui
