#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <type_traits>

#include "results_display/list/result_row.h"

namespace kov::pat {

// A list with a cursor, of rows or of pointers. The cursor is on a value or else before the first.
template <typename Value = ResultRow>
class ResultRowList {
 public:
  ResultRowList() = default;
  ResultRowList(const ResultRowList&) = delete;
  ResultRowList& operator=(const ResultRowList&) = delete;

  // Each inserts after the cursor and moves the cursor onto the new value.
  Value& PushNew() { return *(cursor_ = values_.emplace(AfterCursor())); }
  void PushCopy(const Value& value) { PushNew() = value; }
  void PushNewPointer() requires std::is_pointer_v<Value> { PushNew(); }
  void PushPointer(Value pointer) requires std::is_pointer_v<Value> { PushCopy(pointer); }

  void Clear() {
    values_.clear();
    cursor_ = values_.end();
  }

  // False at the end of the list.
  bool MoveFirst() { return (cursor_ = values_.begin()) != values_.end(); }
  bool MoveNext() { return (cursor_ = AfterCursor()) != values_.end(); }
  // The cursor must be on a value.
  Value& Current() { return *cursor_; }

  int64_t Count() const { return std::ssize(values_); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

 private:
  using Cursor = typename std::list<Value>::iterator;

  Cursor AfterCursor() { return cursor_ == values_.end() ? values_.begin() : std::next(cursor_); }

  std::list<Value> values_;
  Cursor cursor_ = values_.end();
};

}  // namespace kov::pat
