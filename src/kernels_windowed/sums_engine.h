// The walk that all whole-map kernels share. It takes a worker's rows two at a time, so that each image row is loaded
// once for both, and each pair of rows in strips, whose exact sums it hands to a finisher.
#pragma once

#include <cstdint>

#include "kernels_windowed/cross_sums.h"
#include "kernels_windowed/region.h"
#include "kernels_windowed/worker_lines.h"

namespace kov::pat {
namespace {

// The sums of `count` adjacent positions of one row. Each array may be read up to kMaxStripWidth.
template <typename Sum>
struct StripSums {
  int64_t x;
  int64_t y;  // counted from the worker's first row
  int64_t count;
  const Sum* sums;       // Sx
  const Sum* squares;    // Sxx
  const Sum* crossSums;  // Sxy
};

template <typename Sum>
class StripFinisher {
 public:
  // Scores the strip's positions and stores them.
  virtual void Finish(const StripSums<Sum>& strip) const = 0;

 protected:
  ~StripFinisher() = default;
};

template <typename Isa, typename Sum>
class SumsEngine {
 public:
  // `image` holds just the pixels that the worker's windows cover, and is not smaller than the model.
  SumsEngine(const ImageView& image, const ImageView& model, Sum* lines, int64_t lineLength)
      : image_(image),
        model_(model),
        region_{image.width - model.width + 1, image.height - model.height + 1},
        lines_(image, model.height, lines, lineLength) {}

  void ScoreAllRows(const StripFinisher<Sum>& finisher) {
    lines_.PrimeColumnSums();
    int64_t y = 0;
    for (; y + 2 <= region_.rows; y += 2) {
      ScoreRowPair(y, finisher);
      lines_.SlideColumnSumsAfterPair(y);
    }
    if (y < region_.rows) ScoreSingleRow(y, finisher);
  }

 private:
  void ScoreRowPair(int64_t y, const StripFinisher<Sum>& finisher) { ScoreRows<2>(y, finisher); }
  void ScoreSingleRow(int64_t y, const StripFinisher<Sum>& finisher) { ScoreRows<1>(y, finisher); }

  template <int kRows>
  void ScoreRows(int64_t y, const StripFinisher<Sum>& finisher) {
    for (int64_t x = 0; x < region_.columns;) {
      const int64_t count = StripWidthAt(x);
      ComputeCrossSums<Isa, kRows>({image_.Row(y) + x, image_.pitch, model_}, count, crossSums_);
      for (int row = 0; row < kRows; ++row) {
        ComputeWindowSums(row == 0 ? lines_.Current() : lines_.Next(), x, count);
        finisher.Finish({x, y + row, count, sums_, squares_, crossSums_[row]});
      }
      x += count;
    }
  }

  // Leaves the last strip of a row at least one run, below which cross sums are slow.
  int64_t StripWidthAt(int64_t x) const {
    const int64_t remaining = region_.columns - x;
    if (remaining <= kMaxStripWidth) return remaining;
    return remaining < kMaxStripWidth + kRunLength<Isa> ? kMaxStripWidth - kRunLength<Isa> : kMaxStripWidth;
  }

  void ComputeWindowSums(const ColumnSums<Sum>& columns, int64_t x, int64_t count) {
    SlideWindow<Isa>(columns.sums + x, model_.width, count, sums_);
    SlideWindow<Isa>(columns.squares + x, model_.width, count, squares_);
  }

  ImageView image_;
  ImageView model_;
  ScoredRegion region_;
  WorkerLines<Isa, Sum> lines_;
  Sum sums_[kMaxStripWidth] = {};
  Sum squares_[kMaxStripWidth] = {};
  Sum crossSums_[2][kMaxStripWidth] = {};
};

}  // namespace
}  // namespace kov::pat
