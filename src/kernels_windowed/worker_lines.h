// Sx and Sxx cost the same for a model of any size: sums of the image's columns over the height of the model slide
// down the image, and sums of those over the width of the model slide along a row.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernels/simd/sliding_sums_template.h"
#include "kernels/views.h"

namespace kov::pat {
namespace {

// One worker's four lines, in this order: columnSums and nextColumnSums, the column sums of the current result row and
// of the row below it, then columnSquares and nextColumnSquares, the same sums of squared pixels.
template <typename Isa, typename Sum>
class WorkerLines {
 public:
  // `image` holds just the pixels that the worker's windows cover.
  WorkerLines(const ImageView& image, int64_t modelHeight, Sum* lines, int64_t lineLength)
      : image_(image),
        modelHeight_(modelHeight),
        current_{.sums = lines, .squares = lines + 2 * lineLength, .count = image.width},
        next_{.sums = lines + lineLength, .squares = lines + 3 * lineLength, .count = image.width} {}

  const ColumnSums<Sum>& Current() const { return current_; }
  // Describes nothing when the current row is the last.
  const ColumnSums<Sum>& Next() const { return next_; }

  // Makes row 0 the current row.
  void PrimeColumnSums() {
    std::memset(current_.sums, 0, UsedBytes());
    std::memset(current_.squares, 0, UsedBytes());
    for (int64_t y = 0; y < modelHeight_; ++y) SlideColumns<Isa>(image_.Row(y), nullptr, current_);
    SlideColumnSumsAfterRow(0, current_, next_);
  }

  // Moves on from rows `y` and `y + 1` to the two rows below them, as far as those exist.
  void SlideColumnSumsAfterPair(int64_t y) {
    SlideColumnSumsAfterRow(y + 1, next_, current_);
    SlideColumnSumsAfterRow(y + 2, current_, next_);
  }

 private:
  size_t UsedBytes() const { return image_.width * sizeof(Sum); }

  // Derives the sums of row `y + 1` from those of row `y`, if there is such a row.
  void SlideColumnSumsAfterRow(int64_t y, const ColumnSums<Sum>& from, const ColumnSums<Sum>& to) const {
    if (y + modelHeight_ >= image_.height) return;
    std::memcpy(to.sums, from.sums, UsedBytes());
    std::memcpy(to.squares, from.squares, UsedBytes());
    SlideColumns<Isa>(image_.Row(y + modelHeight_), image_.Row(y), to);
  }

  ImageView image_;
  int64_t modelHeight_;
  ColumnSums<Sum> current_;
  ColumnSums<Sum> next_;
};

}  // namespace
}  // namespace kov::pat
