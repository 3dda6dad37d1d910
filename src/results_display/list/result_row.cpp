#include "results_display/list/result_row.h"

#include <utility>

#include "results_display/list/string_tokenizer.h"

namespace kov::pat {
namespace {

bool HasBit(const ResultRow& row, int64_t level) { return level >= 0 && level < std::ssize(row.expanded); }

// Of the bits from the row's own level up to `last`.
int64_t CountSetBits(const ResultRow& row, int64_t last) {
  int64_t count = 0;
  for (int64_t level = row.level; level <= last && HasBit(row, level); ++level) count += row.expanded[level] ? 1 : 0;
  return count;
}

void SetBits(ResultRow& row, int64_t last, bool value) {
  for (int64_t level = row.level; level <= last && HasBit(row, level); ++level) row.expanded[level] = value;
}

bool IsOpenAt(const ResultRow& row, int64_t level) { return CountSetBits(row, level) == level - row.level + 1; }

bool CanExpandAt(const ResultRow& row, int64_t level, int64_t maxLevel) {
  return HasBit(row, level) && !row.children.empty() && row.children.back().level <= maxLevel;
}

template <typename Row, typename Visit>
void ForEachVisible(Row& row, int64_t maxLevel, const Visit& visit) {
  if (row.level > maxLevel) return;
  visit(row);
  for (Row& child : row.children) {
    if (IsOpenAt(row, child.level - 1)) ForEachVisible(child, maxLevel, visit);
  }
}

ResultRow* FindInSubtree(ResultRow& row, int64_t ResultRow::*field, int64_t wanted) {
  if (row.*field == wanted) return &row;
  for (ResultRow& child : row.children) {
    if (ResultRow* found = FindInSubtree(child, field, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

std::wstring_view ResultRow::Cell(int64_t column) const {
  return column >= 0 && column < std::ssize(cells) ? cells[column] : std::wstring_view();
}

std::wstring ResultRow::JoinCells() const {
  std::wstring text;
  for (const std::wstring& cell : cells) text += cell + kItemSeparator;
  return text;
}

ResultRow* ResultRow::FindByKey(RowKey wanted) { return FindInSubtree(*this, &ResultRow::key, wanted); }

ResultRow* ResultRow::FindByUserData(int64_t wanted) { return FindInSubtree(*this, &ResultRow::userData, wanted); }

void ResultRow::CollectSubtreeKeys(std::vector<RowKey>& keys, std::vector<int64_t>& values) const {
  for (const ResultRow& child : children) {
    keys.push_back(child.key);
    values.push_back(child.userData);
    child.CollectSubtreeKeys(keys, values);
  }
}

ResultRow& ResultRow::AttachChild(ResultRow child, bool open) {
  if (!children.empty() && children.back().level < child.level) {
    return children.back().AttachChild(std::move(child), open);
  }
  if (std::ssize(expanded) < child.level) expanded.resize(child.level);
  expanded[child.level - 1] = open;
  expanded[level] = open;
  return children.emplace_back(std::move(child));
}

int64_t ResultRow::CountVisible(int64_t maxLevel) const {
  int64_t count = 0;
  ForEachVisible(*this, maxLevel, [&](const ResultRow&) { ++count; });
  return count;
}

void ResultRow::CollectVisible(std::vector<ResultRow*>& display, int64_t maxLevel) {
  ForEachVisible(*this, maxLevel, [&](ResultRow& row) { display.push_back(&row); });
}

RowStateIcon ResultRow::StateIcon(int64_t columnLevel, int64_t maxLevel) const {
  if (columnLevel < level || !CanExpandAt(*this, columnLevel, maxLevel)) return RowStateIcon::kNone;
  return IsOpenAt(*this, columnLevel) ? RowStateIcon::kExpanded : RowStateIcon::kCollapsed;
}

bool ResultRow::ToggleExpansion(int64_t columnLevel, int64_t maxLevel) {
  if (columnLevel >= maxLevel || !CanExpandAt(*this, columnLevel, maxLevel)) return false;
  const int64_t lastChildLevel = children.back().level;
  if (columnLevel < lastChildLevel) {
    expanded[columnLevel].flip();
    SetBits(*this, lastChildLevel - 1, expanded[columnLevel]);
    return true;
  }
  if (expanded[columnLevel] && CountSetBits(*this, columnLevel - 1) > 0) {
    expanded[columnLevel] = false;
  } else {
    SetBits(*this, columnLevel, true);
  }
  return false;
}

}  // namespace kov::pat
