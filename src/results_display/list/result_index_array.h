#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "results_display/list/result_row.h"

namespace kov::pat {

inline constexpr int64_t kNoSlot = -1;

// A set of rows in numbered slots. A row keeps its slot until it is removed, which leaves a hole.
class ResultIndexArray {
 public:
  // The row must not be in the array. It goes at the end, unless the array is as long as it has ever been since it was
  // last empty: then it takes the lowest hole, if there is one.
  void Add(ResultRow* row);
  // False when the row was not there. Holes at the end are dropped.
  bool Remove(const ResultRow* row);
  bool Contains(const ResultRow* row) const { return slotOfRow_.contains(row); }

  // Cuts slots off the end, or adds holes.
  void SetCount(int64_t count);
  void Clear() { SetCount(0); }

  // Null in the holes.
  const std::vector<ResultRow*>& Slots() const { return slots_; }
  int64_t RowCount() const { return std::ssize(slotOfRow_); }
  int64_t HoleCount() const { return std::ssize(holes_); }
  int64_t FirstHole() const { return holes_.empty() ? kNoSlot : *holes_.begin(); }

 private:
  void Recount();

  std::vector<ResultRow*> slots_;
  int64_t capacity_ = 0;
  std::set<int64_t> holes_;
  std::unordered_map<const ResultRow*, int64_t> slotOfRow_;
};

}  // namespace kov::pat
