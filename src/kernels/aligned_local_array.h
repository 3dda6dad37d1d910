#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/memory/checked_alloc.h"

namespace kov::pat {

// Uninitialised working storage for plain numbers, aligned to kAlignment bytes: inside the object up to kInlineCount
// elements, on the heap beyond. It never grows and never fails; without memory the process ends.
//
// Create it in code that runs on any processor, and hand Data() to the kernels of a wider instruction set.
template <typename T, size_t kInlineCount, size_t kAlignment = 32>
class AlignedLocalArray {
  static_assert(std::is_trivial_v<T>);

 public:
  // Without storage, until one of the three Init functions gives it some.
  AlignedLocalArray() {}  // Not defaulted, or value-initialisation would clear the inline storage.
  explicit AlignedLocalArray(size_t count) { Init(count); }
  ~AlignedLocalArray() { Release(); }
  AlignedLocalArray(const AlignedLocalArray&) = delete;
  AlignedLocalArray& operator=(const AlignedLocalArray&) = delete;

  // These three need an array that holds no heap block. They return Data().
  T* Init(size_t count) { return count <= kInlineCount ? UseInline() : InitHeap(count); }
  T* UseInline() { return data_ = inlineStorage_; }
  T* InitHeap(size_t count) {
    heapBlock_ = AllocBlockChecked(SaturatedByteCount(count, sizeof(T), kAlignment - 1));
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(heapBlock_) + kAlignment - 1) & ~(kAlignment - 1);
    return data_ = reinterpret_cast<T*>(aligned);
  }

  void Release() {
    FreeBlock(heapBlock_);
    heapBlock_ = nullptr;
    data_ = nullptr;
  }

  T* Data() const { return data_; }
  T& operator[](size_t index) const { return data_[index]; }

 private:
  T* data_ = nullptr;
  void* heapBlock_ = nullptr;
  alignas(kAlignment) T inlineStorage_[kInlineCount];
};

}  // namespace kov::pat
