#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/controls/list_header.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/window.h"

namespace kov::pat::ui {

inline constexpr int kNoItem = -1;

using ItemState = uint32_t;
inline constexpr ItemState kItemFocused = 1;
inline constexpr ItemState kItemSelected = 2;

struct ItemChange {
  ItemState before = 0;
  ItemState after = 0;

  constexpr bool Gains(ItemState bits) const { return (after & bits) != 0 && (before & bits) == 0; }
  constexpr bool Loses(ItemState bits) const { return (before & bits) != 0 && (after & bits) == 0; }
};

struct ListCell {
  std::wstring_view text;
  const Icon* icon = nullptr;  // drawn left of the text
};

struct ListHit {
  int item = kNoItem;
  int column = kNoColumn;
  bool onIcon = false;
};

// Holds the data of a ListView and hears what happens to it. Points are in the list's coordinates.
class ListOwner {
 public:
  virtual ~ListOwner() = default;

  // The text must stay valid until the next call.
  virtual ListCell OnListGetDispInfo(int item, int column) = 0;
  // After every change of one item's state, whether the user or the program made it.
  virtual void OnListItemChanged(int /*item*/, ItemChange /*change*/) {}
  // In place of that, after Shift has selected the items from first to last.
  virtual void OnListOdStateChanged(int /*first*/, int /*last*/, ItemChange /*change*/) {}
  // When the left button is released, which is also how a marquee ends.
  virtual void OnListClick(const ListHit& /*hit*/) {}
  virtual void OnListDoubleClick(int /*item*/) {}
  virtual void OnListRightClick(Point /*point*/) {}
  virtual void OnListColumnClick(int /*column*/) {}
  virtual void OnListMarqueeBegin(Point /*point*/) {}
};

// A table with grid lines in which whole rows are selected. It holds no texts, only the number of items and their
// states, and asks its owner for the cells in view.
class ListView : public Window {
 public:
  enum class Selecting { kMany, kOne };

  explicit ListView(ListOwner& owner, Selecting selecting = Selecting::kMany);

  // The header is shown when there is a column.
  ListHeader& Header() { return header_; }
  const ListHeader& Header() const { return header_; }

  int ItemCount() const { return static_cast<int>(selected_.size()); }
  // Items keep their states by number. Those beyond a smaller count lose them without notice.
  void SetItemCount(int count);

  ItemState StateOf(int item) const;
  // Sets the bits of `mask` as they are in `state`.
  void SetItemState(int item, ItemState state, ItemState mask);
  // Clears the selected and focused states of every item.
  void ClearStates();
  int SelectedCount() const { return selectedCount_; }
  // In ascending order.
  std::vector<int> SelectedItems() const;

  int TopItem() const { return verticalBar_.Position(); }
  // How many items fit in view completely, at least 1.
  int ItemsPerPage() const;
  bool ShowsEnd() const { return TopItem() == verticalBar_.Range().Limit(); }
  void EnsureVisible(int item);

  // Where the items are shown: below the header and beside the scroll bars.
  const Rect& ItemArea() const { return itemArea_; }
  Rect CellRect(int item, int column) const;
  // A point right of the last column hits no item.
  ListHit HitTest(Point point) const;

 protected:
  void OnCreate() override;
  void OnSize(SizeType, Size) override { LayOut(); }
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnMouseMove(const MouseEvent& event) override;
  bool OnMouseUp(const MouseEvent& event) override;
  bool OnMouseWheel(const MouseEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  void OnMouseHeld() override;
  void OnCaptureLost() override { EndPress({}); }
  bool TakesFocus() const override { return true; }

 private:
  // The left button, from when it goes down. Points count from the first item's corner, so they scroll with it.
  struct Press {
    Point start;
    bool toggles = false;  // Control was held: a marquee inverts the selection that it found
    std::optional<Point> marqueeEnd;
    std::vector<bool> selectionBefore;
  };

  // list_view.cpp
  int RowHeight() const;
  Point ContentOrigin() const;
  Rect RowRect(int item) const;
  Rect IconRect(const Rect& cell) const;
  void LayOut();
  void ScrollBy(ScrollBar& bar, int distance);
  void PaintItem(Painter& painter, int item);
  void PaintGrid(Painter& painter) const;
  void StoreSelected(int item, bool selected);

  // list_view_input.cpp
  Modifiers Allowed(Modifiers modifiers) const { return selecting_ == Selecting::kMany ? modifiers : Modifiers{}; }
  void DeselectOutside(int first, int last);
  void SelectOnly(int item);
  void Toggle(int item);
  void ExtendTo(int item, bool keepOthers);
  void SelectByClick(int item, Modifiers modifiers);
  std::optional<int> ItemAfterKey(Key key) const;
  void BeginMarquee(Press& press);
  void MoveMarquee(Point point);
  Rect MarqueeRect() const;
  void EndPress(const ListHit& hit);

  ListOwner& owner_;
  Selecting selecting_;
  ListHeader header_;
  ScrollBar verticalBar_{Orientation::kVertical};      // counts items
  ScrollBar horizontalBar_{Orientation::kHorizontal};  // counts pixels
  Rect itemArea_;

  std::vector<bool> selected_;
  int selectedCount_ = 0;
  int focusedItem_ = kNoItem;
  int anchorItem_ = kNoItem;  // where a range selected with Shift starts
  std::optional<Press> press_;
};

}  // namespace kov::pat::ui
