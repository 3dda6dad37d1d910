#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/list_view.h"

namespace kov::pat {

using RowKey = int64_t;  // counted from 1

inline constexpr int64_t kNoTag = -1;

enum class RowStateIcon { kNone, kExpanded, kCollapsed };

// A row of the results list with the tree below it. Columns have levels too: `maxLevel` is the highest among those
// shown, and rows beyond it are not displayed.
struct ResultRow {
  ui::ItemState state = 0;  // as the list last reported it
  RowKey key = 0;
  int64_t tag = kNoTag;
  int64_t userData = 0;
  // Bit L opens the children of level L + 1, provided that the bits from the row's own level up to L are set too.
  std::vector<bool> expanded;
  int64_t level = 0;
  std::vector<std::wstring> cells;
  std::list<ResultRow> children;

  // Empty for a column in which the row has no cell.
  std::wstring_view Cell(int64_t column) const;
  // Every cell, followed by ';'.
  std::wstring JoinCells() const;

  // Calls `visit` for the row and then, depth first, for its descendants.
  template <typename Visit>
  void ForEachInSubtree(const Visit& visit) {
    visit(*this);
    for (ResultRow& child : children) child.ForEachInSubtree(visit);
  }

  // The first match in that order, or null.
  ResultRow* FindByKey(RowKey wanted);
  ResultRow* FindByUserData(int64_t wanted);
  // Appends those of the descendants, without the row's own.
  void CollectSubtreeKeys(std::vector<RowKey>& keys, std::vector<int64_t>& values) const;

  // Hangs a row of a higher level under the deepest of the last descendants whose level is lower than its own, and
  // opens or closes that parent. Returns the row in its new place.
  ResultRow& AttachChild(ResultRow child, bool open);

  // The row and its descendants that are displayed, each before its children.
  int64_t CountVisible(int64_t maxLevel) const;
  void CollectVisible(std::vector<ResultRow*>& display, int64_t maxLevel);

  RowStateIcon StateIcon(int64_t columnLevel, int64_t maxLevel) const;
  // What a click on the icon of a column level does. True when it opened or closed the level of the last child.
  bool ToggleExpansion(int64_t columnLevel, int64_t maxLevel);
};

}  // namespace kov::pat
