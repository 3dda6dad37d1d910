// Two-dimensional tables, stored row after row.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "foundation/containers/dyn_array.h"

namespace kov::pat {

// Empties a table whose reshaping is interrupted, so that it never keeps stale row pointers.
template <typename Table>
class RowTableResizeGuard {
 public:
  explicit RowTableResizeGuard(Table& table) : table_(table) {}
  ~RowTableResizeGuard() {
    if (!committed_) table_.Clear();
  }
  RowTableResizeGuard(const RowTableResizeGuard&) = delete;
  RowTableResizeGuard& operator=(const RowTableResizeGuard&) = delete;

  void Commit() { committed_ = true; }

 private:
  Table& table_;
  bool committed_ = false;
};

// Element (i, j) is table[i][j]; no index is checked. A table is also the flat array of its elements, but its size
// must be changed through the table's own members only. Copies are deep.
template <typename T>
class BasicRowTable : public DynArray<T> {
 public:
  BasicRowTable() = default;
  // These two start with zeros.
  BasicRowTable(int64_t rows, int64_t columns) { Resize(rows, columns, false); }
  explicit BasicRowTable(int64_t size) : BasicRowTable(size, size) {}
  BasicRowTable(int64_t rows, int64_t columns, T value) : BasicRowTable(rows, columns) { SetAll(value); }
  BasicRowTable(const T* elements, int64_t rows, int64_t columns) : BasicRowTable(rows, columns) {
    std::copy_n(elements, this->Count(), this->begin());
  }
  // The rows must be equally long.
  BasicRowTable(std::initializer_list<std::initializer_list<T>> rows)
      : BasicRowTable(std::ssize(rows), std::empty(rows) ? 0 : std::ssize(*rows.begin())) {
    T* next = this->begin();
    for (const auto& row : rows) {
      assert(std::ssize(row) == columns_);
      next = std::copy(row.begin(), row.end(), next);
    }
  }
  BasicRowTable(const BasicRowTable& other) : DynArray<T>() { AssignReshape(other); }

  static BasicRowTable MatrixSquareZero(int64_t size) { return BasicRowTable(size); }
  static BasicRowTable MatrixSquare(int64_t size, T value = 0) { return BasicRowTable(size, size, value); }
  static BasicRowTable Identity(int64_t size) {
    BasicRowTable identity(size);
    identity.SetIdentity();
    return identity;
  }

  BasicRowTable& operator=(const BasicRowTable& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  // Between tables of one shape the elements stay at their addresses.
  BasicRowTable& Assign(const BasicRowTable& source) {
    if (rows_ != source.rows_ || columns_ != source.columns_) return AssignReshape(source);
    if (this != &source) std::copy(source.begin(), source.end(), this->begin());
    return *this;
  }

  // Takes over the source's growth policy too.
  BasicRowTable& AssignReshape(const BasicRowTable& source) {
    DynArray<T>::operator=(source);
    SetShape(source.rows_, source.columns_);
    return *this;
  }

  int64_t GetRows() const { return rows_; }
  int64_t GetColumns() const { return columns_; }

  T* RowAt(int64_t row) { return rowPointers_[row]; }
  const T* RowAt(int64_t row) const { return rowPointers_[row]; }
  T* operator[](int64_t row) { return RowAt(row); }
  const T* operator[](int64_t row) const { return RowAt(row); }
  T* ElementAt(int64_t row, int64_t column) { return RowAt(row) + column; }
  T GetAt(int64_t row, int64_t column) const { return RowAt(row)[column]; }

  // With `keepContents`, every element (i, j) that both shapes have keeps its value. The others are not set.
  void Resize(int64_t rows, int64_t columns, bool keepContents) {
    const int64_t count = rows * columns;
    if (count > this->Count()) this->SetCount(count, keepContents);
    if (keepContents) RelayoutRows(rows, columns);
    this->SetCount(count);
    SetShape(rows, columns);
  }

  // Without `keepContents` the table is zeroed.
  void ResizeSquare(int64_t size, bool keepContents) {
    Resize(size, size, keepContents);
    if (!keepContents) SetAll(0);
  }

  void Clear() {
    DynArray<T>::Clear();
    rowPointers_.Clear();
    rows_ = columns_ = 0;
  }

  void SetAll(T value) { this->Fill(value); }
  void SetAllFrom(const T& value) { SetAll(value); }

  // The diagonal positions are the flat indices 0, step, 2 step, ... On a table with many more rows than columns they
  // go on below element (n - 1, n - 1).
  int64_t DiagonalStep() const { return columns_ + 1; }

  void SetIdentity() {
    SetAll(0);
    for (int64_t position = 0; position < this->Count(); position += DiagonalStep()) this->Data()[position] = 1;
  }

  void SwapElements(int64_t i, int64_t j, int64_t k, int64_t l) { std::swap(RowAt(i)[j], RowAt(k)[l]); }
  void SwapRows(int64_t i, int64_t j) {
    if (i != j) std::swap_ranges(RowAt(i), RowAt(i) + columns_, RowAt(j));
  }

  // The getters fill an array that the caller has sized; the setters copy as many values as they are given.
  void GetRow(int64_t row, DynArray<T>& values) const { std::copy_n(RowAt(row), columns_, values.begin()); }
  void GetColumn(int64_t column, DynArray<T>& values) const {
    for (int64_t i = 0; i < rows_; ++i) values[i] = RowAt(i)[column];
  }
  void SetRow(const DynArray<T>& values, int64_t row) { std::copy(values.begin(), values.end(), RowAt(row)); }
  void SetColumn(const DynArray<T>& values, int64_t column) { CopyIntoColumn(values.Data(), values.Count(), column); }
  void SetColumnFromArray(const T* values, int64_t column) { CopyIntoColumn(values, rows_, column); }

 private:
  void SetShape(int64_t rows, int64_t columns) {
    rows_ = rows;
    columns_ = columns;
    RebuildRowPointers();
  }

  void RebuildRowPointers() {
    RowTableResizeGuard guard(*this);
    rowPointers_.SetCount(rows_, false);
    guard.Commit();
    for (int64_t i = 0; i < rows_; ++i) rowPointers_[i] = this->Data() + i * columns_;
  }

  // Works in place, in the order that never overwrites a row that has yet to move.
  void RelayoutRows(int64_t newRows, int64_t newColumns) {
    const int64_t keptRows = std::min(newRows, rows_);
    const int64_t keptColumns = std::min(newColumns, columns_);
    if (newColumns == columns_ || keptColumns == 0) return;
    for (int64_t moved = 1; moved < keptRows; ++moved) {
      const int64_t row = newColumns > columns_ ? keptRows - moved : moved;
      std::memmove(this->Data() + row * newColumns, this->Data() + row * columns_, keptColumns * sizeof(T));
    }
  }

  void CopyIntoColumn(const T* values, int64_t count, int64_t column) {
    for (int64_t i = 0; i < count; ++i) RowAt(i)[column] = values[i];
  }

  int64_t rows_ = 0;
  int64_t columns_ = 0;
  DynArray<T*> rowPointers_;
};

using RowTable = BasicRowTable<double>;
using RowTable2 = BasicRowTable<int64_t>;

}  // namespace kov::pat
