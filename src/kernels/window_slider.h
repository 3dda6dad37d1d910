#pragma once

#include <cstdint>

#include "kernels/aligned_local_array.h"
#include "kernels/fill_region.h"
#include "kernels/simd/row_kernels.h"
#include "kernels/views.h"

namespace kov::pat {

extern const SlidingKernels<uint32_t> kPlainSliding32;
extern const SlidingKernels<uint64_t> kPlainSliding64;

// Yields the window sums of an image one row of positions after another, at a cost that does not depend on the size
// of the window. The window must fit the image.
template <typename Sum>
class WindowSlider {
 public:
  WindowSlider(const SlidingKernels<Sum>& kernels, const ImageView& image, int64_t windowWidth, int64_t windowHeight)
      : kernels_(kernels),
        image_(image),
        windowWidth_(windowWidth),
        windowHeight_(windowHeight),
        storage_(2 * image.width),
        columns_{storage_.Data(), storage_.Data() + image.width, image.width} {
    FillRegion<Sum>({storage_.Data(), 2 * image.width, 1, 2 * image.width}, 0, FillMethod::kSse);
    for (int64_t y = 0; y < windowHeight - 1; ++y) kernels_.slideColumns(image.Row(y), nullptr, columns_);
  }

  int64_t Columns() const { return image_.width - windowWidth_ + 1; }
  int64_t Rows() const { return image_.height - windowHeight_ + 1; }

  // Writes Columns() elements to each array.
  void NextRow(Sum* sums, Sum* squares) {
    kernels_.slideColumns(image_.Row(row_ + windowHeight_ - 1), row_ > 0 ? image_.Row(row_ - 1) : nullptr, columns_);
    kernels_.slideWindow(columns_.sums, windowWidth_, Columns(), sums);
    kernels_.slideWindow(columns_.squares, windowWidth_, Columns(), squares);
    ++row_;
  }

 private:
  static constexpr size_t kInlineSums = 512;

  SlidingKernels<Sum> kernels_;
  ImageView image_;
  int64_t windowWidth_;
  int64_t windowHeight_;
  AlignedLocalArray<Sum, kInlineSums> storage_;
  ColumnSums<Sum> columns_;
  int64_t row_ = 0;
};

}  // namespace kov::pat
