/*
 * Keeps one block of host memory for each image and reuses it while it is large enough.
 * AllocWorkImage works out the bytes, replaces the block if needed and records the size, from
 * which SetElementSize derives the pitch.
 */
#include "kernels/work_image.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kov::pat {
namespace {

// A block of exactly the size asked for gets no clearing behind its rows in AllocWorkImage, so the
// host's padding must be long enough by itself.
static_assert(kHostPadding >= kBufferPadding);

int64_t RowBytes(int64_t width, int64_t elementSize) {
  constexpr int64_t kPixelRowAlignment = 8;
  constexpr int64_t kSumRowAlignment = 16;
  // Five 16-bit elements take 10 bytes, padded to 16; five 32-bit ones take 20, padded to 32.
  return RoundUp(width * elementSize, elementSize < int64_t{sizeof(uint32_t)} ? kPixelRowAlignment : kSumRowAlignment);
}

// Negative for a size that cannot exist.
int64_t ImageBytes(int64_t width, int64_t height, int64_t elementSize) {
  // Keeps the row size from overflowing for elements of up to 8 bytes, so only the multiplication
  // by the height needs a check.
  constexpr int64_t kMaxWidth = INT64_MAX / 16;
  if (width < 0 || height < 0 || width > kMaxWidth) return -1;
  int64_t bytes = 0;
  return __builtin_mul_overflow(RowBytes(width, elementSize), height, &bytes) ? -1 : bytes;
}

}  // namespace

void WorkImage::SetElementSize(int64_t bytes) {
  assert(bytes <= allocatedElementSize_);
  elementSize_ = bytes;
  pitch_ = RowBytes(width_, bytes) / bytes;
}

void WorkImage::FillBytes(uint8_t value) {
  if (IsAllocated()) std::memset(block_.get(), value, pitch_ * elementSize_ * height_);
}

void AllocWorkImage(WorkImage& image, int64_t width, int64_t height, int64_t bitsPerElement, Status& status) {
  const int64_t elementSize = RoundUp(bitsPerElement, CHAR_BIT) / CHAR_BIT;
  const int64_t bytes = ImageBytes(width, height, elementSize);
  if (Failed(status) || bytes < 0 || bytes > image.blockBytes_) FreeWorkImage(image);
  if (Failed(status)) return;

  if (!image.IsAllocated()) {
    image.block_ = MakeHostBlock(bytes);
    if (!image.IsAllocated()) {
      status = Status::kNoMemory;
      return;
    }
    image.blockBytes_ = bytes;
  }

  // The host's own padding follows the block; a smaller image in it needs its own.
  std::memset(image.block_.get() + bytes, 0, std::min(kBufferPadding, image.blockBytes_ - bytes));
  image.width_ = width;
  image.height_ = height;
  image.allocatedElementSize_ = elementSize;
  // Comes last because it reads width_ and checks against allocatedElementSize_.
  image.SetElementSize(elementSize);
}

void FreeWorkImage(WorkImage& image) { image = WorkImage(); }

}  // namespace kov::pat
