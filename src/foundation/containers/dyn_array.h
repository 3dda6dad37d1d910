#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "foundation/memory/checked_alloc.h"

namespace kov::pat {

enum class SearchDirection { kDown = 0, kUp = 1 };

// A growable array whose owner decides how it grows. A count beyond the capacity is rounded up to a multiple of the
// grow step, and the step is then multiplied by the growth factor. Both start at 1, so every growth reallocates to
// the exact size: an owner that appends in a loop sets a larger step or factor.
//
// A block's elements are all value-initialised when it is made and are relocated by assignment. A slot that comes
// back into use within the capacity still holds its last value. Negative counts are taken as 0. Nothing fails: a size
// that cannot be had takes the fatal exit. Every argument may refer to the array's own elements.
template <typename T>
class DynArray {
 public:
  using value_type = T;

  DynArray() = default;
  explicit DynArray(int64_t count) { Resize(count, false); }
  DynArray(int64_t count, const T& element) : DynArray(count) { Fill(element); }
  DynArray(const T* elements, int64_t count) : DynArray(count) { std::copy_n(elements, count_, begin()); }
  DynArray(std::initializer_list<T> elements) : DynArray(std::ssize(elements)) {
    std::copy(elements.begin(), elements.end(), begin());
  }
  DynArray(const DynArray& other) { *this = other; }
  DynArray(DynArray&& other) noexcept { Swap(other); }
  ~DynArray() = default;

  // Takes over the other's growth policy too.
  DynArray& operator=(const DynArray& other) {
    if (this == &other) return *this;
    growth_ = other.growth_;
    SetCount(other.count_, false);
    std::copy(other.begin(), other.end(), begin());
    return *this;
  }
  DynArray& operator=(DynArray&& other) noexcept {
    DynArray(std::move(other)).Swap(*this);
    return *this;
  }

  int64_t Count() const { return count_; }
  int64_t Capacity() const { return block_.get_deleter().capacity; }
  bool IsEmpty() const { return count_ == 0; }
  int64_t LastIndex() const { return count_ - 1; }

  // Null exactly when the capacity is 0.
  T* Data() { return block_.get(); }
  const T* Data() const { return block_.get(); }
  T* begin() { return Data(); }
  T* end() { return Data() + count_; }
  const T* begin() const { return Data(); }
  const T* end() const { return Data() + count_; }

  T& operator[](int64_t index) { return Data()[Checked(index)]; }
  const T& operator[](int64_t index) const { return Data()[Checked(index)]; }
  T* ElementAt(int64_t index) { return &(*this)[index]; }
  const T* ElementAt(int64_t index) const { return &(*this)[index]; }
  T& Last() { return (*this)[LastIndex()]; }
  const T& Last() const { return (*this)[LastIndex()]; }

  int64_t GetGrowStep() const { return growth_.step; }
  int64_t GetInitialGrowStep() const { return growth_.initialStep; }
  int64_t GetGrowthFactor() const { return growth_.factor; }
  // The initial step is the one that returns whenever the block is freed. Values below 1 are taken as 1.
  void SetGrowStep(int64_t step) { growth_.step = growth_.initialStep = std::max<int64_t>(step, 1); }
  void SetInitialGrowStep32() { growth_.initialStep = 32; }
  void SetGrowthFactor(int64_t factor) { growth_.factor = std::max<int64_t>(factor, 1); }
  int64_t RoundUpToStep(int64_t count) const {
    return CheckedSum(count, growth_.step - 1) / growth_.step * growth_.step;
  }

  // Back to the state of a new array, growth policy included.
  void InitEmpty() { *this = DynArray(); }

  // Makes count and capacity exactly `count`. Below 1 that frees the block and restores the initial step, unless the
  // capacity is 0 and so is the count.
  void Resize(int64_t count, bool keepContents = true) {
    if (count != Capacity()) {
      count = std::max<int64_t>(count, 0);
      Block pending = NewBlock(count);
      if (const int64_t kept = std::min(count_, count); keepContents && kept > 0) {
        std::move(begin(), begin() + kept, pending.get());
      }
      if (count == 0) growth_.step = growth_.initialStep;
      block_ = std::move(pending);
    }
    count_ = count;
  }

  // Grows by the array's policy when the capacity does not suffice.
  void SetCount(int64_t count, bool keepContents = true, bool freeWhenEmpty = true) {
    count = std::max<int64_t>(count, 0);
    if (count > Capacity()) {
      const int64_t capacity = RoundUpToStep(count);
      Resize(capacity, keepContents);
      if (capacity > growth_.step && __builtin_mul_overflow(growth_.step, growth_.factor, &growth_.step)) {
        FatalMemoryExit();
      }
    } else if (count == 0 && freeWhenEmpty) {
      Resize(0);
    }
    count_ = count;
  }

  void Grow(int64_t extra) { SetCount(CheckedSum(count_, extra), true, false); }

  void Append(const T& element) { AppendFrom(element); }
  void Append(T&& element) { AppendFrom(std::move(element)); }

  void AppendAll(const DynArray& other) {
    const int64_t oldCount = count_;
    const int64_t added = other.count_;
    SetCount(CheckedSum(oldCount, added));
    std::copy_n(other.begin(), added, begin() + oldCount);
  }

  // RemoveLast keeps the block; DropLast and Clear free it when nothing is left.
  void RemoveLast(int64_t count = 1) { count_ -= std::clamp<int64_t>(count, 0, count_); }
  void DropLast(int64_t count) { SetCount(count_ - std::clamp<int64_t>(count, 0, count_)); }
  void Clear() { SetCount(0); }

  // The array must not be empty.
  T PopLast() {
    T last(std::move(Last()));
    RemoveLast();
    return last;
  }

  void Fill(const T& element) { std::fill(begin(), end(), element); }

  void Reverse() {
    if (count_ < 2) return;
    Block pending = NewBlock(Capacity());
    std::move(begin(), end(), std::make_reverse_iterator(pending.get() + count_));
    block_ = std::move(pending);
  }

  bool Contains(const T& value) const { return std::find(begin(), end(), value) != end(); }

  // The first match from `start` on. A miss gives Count() upwards and -1 downwards; a start that is already past
  // the end in its direction comes back as it is.
  int64_t Find(const T& value, int64_t start = 0, SearchDirection direction = SearchDirection::kUp) const {
    const bool up = direction == SearchDirection::kUp;
    if (IsEmpty()) return up ? 0 : -1;
    int64_t index = up ? std::max<int64_t>(start, 0) : std::min(start, LastIndex());
    while (index >= 0 && index < count_ && !(Data()[index] == value)) index += up ? 1 : -1;
    return index;
  }

  friend bool operator==(const DynArray& left, const DynArray& right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end());
  }

 private:
  struct GrowthPolicy {
    int64_t step = 1;
    int64_t initialStep = 1;
    int64_t factor = 1;
  };

  struct ElementsDeleter {
    int64_t capacity;
    void operator()(T* elements) const {
      std::destroy_n(elements, capacity);
      FreeBlock(elements);
    }
  };
  using Block = std::unique_ptr<T, ElementsDeleter>;

  static Block NewBlock(int64_t capacity) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (capacity == 0) return Block();
    constexpr int64_t kElementSize = sizeof(T[1]);
    if (capacity > INT64_MAX / kElementSize) FatalMemoryExit();
    std::unique_ptr<T, BlockDeleter> storage(static_cast<T*>(AllocBlockChecked(capacity * kElementSize)));
    std::uninitialized_value_construct_n(storage.get(), capacity);
    return Block(storage.release(), ElementsDeleter{capacity});
  }

  static int64_t CheckedSum(int64_t left, int64_t right) {
    int64_t sum = 0;
    if (__builtin_add_overflow(left, right, &sum)) FatalMemoryExit();
    return sum;
  }

  int64_t Checked(int64_t index) const {
    assert(index >= 0 && index < count_);
    return index;
  }

  template <typename Element>
  void AppendFrom(Element&& element) {
    // Growing relocates an element of our own, so it is found again by its index.
    auto* source = std::addressof(element);
    const bool isOwn = !std::less<const T*>()(source, begin()) && std::less<const T*>()(source, end());
    const int64_t ownIndex = isOwn ? source - begin() : 0;
    Grow(1);
    if (isOwn) source = begin() + ownIndex;
    Last() = static_cast<Element&&>(*source);
  }

  void Swap(DynArray& other) noexcept {
    block_.swap(other.block_);
    std::swap(count_, other.count_);
    std::swap(growth_, other.growth_);
  }

  Block block_;
  int64_t count_ = 0;
  GrowthPolicy growth_;
};

}  // namespace kov::pat
