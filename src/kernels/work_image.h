#pragma once

#include <cassert>
#include <cstdint>

#include "host/host_api.h"
#include "kernels/status.h"
#include "kernels/views.h"

namespace kov::pat {

// An image in host memory for intermediate results: a score map, window sums, a copy of target pixels.
//
// The first element lies on a 32-byte boundary, rows are padded to 8 bytes (16 for elements of 4 bytes and more), and
// kBufferPadding zero bytes follow the last row, so a work image meets the padding rules of every kernel. The elements
// start uninitialised.
class WorkImage {
 public:
  bool IsAllocated() const { return block_ != nullptr; }
  int64_t Width() const { return width_; }
  int64_t Height() const { return height_; }
  int64_t ElementSize() const { return elementSize_; }
  int64_t AllocatedElementSize() const { return allocatedElementSize_; }

  // T must have the size of an element.
  template <typename T>
  View<T> As() const {
    assert(!IsAllocated() || elementSize_ == sizeof(T));
    return {reinterpret_cast<T*>(block_.get()), width_, height_, pitch_};
  }

  // Lays the storage out for elements of another size, at most the allocated one. The contents become meaningless.
  void SetElementSize(int64_t bytes);

  // Sets every byte of every row, with its padding.
  void FillBytes(uint8_t value);

 private:
  friend void AllocWorkImage(WorkImage& image, int64_t width, int64_t height, int64_t bitsPerElement, Status& status);

  HostBlock<uint8_t> block_;
  int64_t blockBytes_ = 0;
  int64_t width_ = 0;
  int64_t height_ = 0;
  int64_t pitch_ = 0;  // in elements
  int64_t elementSize_ = 0;
  int64_t allocatedElementSize_ = 0;
};

// Gives the image the size asked for, with elements of 8, 16, 32 or 64 bits. Storage that it already has is kept when
// it is large enough, so a work image that lives across searches stops allocating. Sets Status::kNoMemory when the
// host has none. After a failure, now or on entry, the image is not allocated.
void AllocWorkImage(WorkImage& image, int64_t width, int64_t height, int64_t bitsPerElement, Status& status);

// Releases the storage ahead of the destructor.
void FreeWorkImage(WorkImage& image);

}  // namespace kov::pat
