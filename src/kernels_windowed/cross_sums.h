// Sxy, which costs a multiplication for every model pixel at every position and so sets the speed of a kernel.
// No load reaches outside the model or the windows, so neither needs padding.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernels/simd/cross_sums_template.h"
#include "kernels/simd/tiles.h"
#include "kernels/views.h"

namespace kov::pat {
namespace {

// A strip is the adjacent positions of a row that are worked on together.
inline constexpr int64_t kMaxStripWidth = 256;

// A run is the positions that one vector of pixels serves.
template <typename Isa>
inline constexpr int64_t kRunLength = CrossSumLanes<Isa>::kPositions;

// A model, or a tile of one, laid on the image.
struct Overlay {
  const uint8_t* image;  // the pixel under the model's top-left pixel
  int64_t imagePitch;
  ImageView model;
};

// The 32-bit cross sums of kRuns adjacent runs in each of kRows adjacent rows, all held in registers.
template <typename Isa, int kRows, int kRuns>
class CrossSumBlock {
 public:
  // Writes kRuns runs to each row of `sums`, from element x on.
  static void Compute(const Overlay& overlay, int64_t x, uint32_t (*sums)[kMaxStripWidth]) {
    CrossSumBlock block;
    // Of two result rows, the upper one alone meets the first image row and the lower one alone the last.
    if constexpr (kRows == 2) block.template AddImageRow<0, 0>(overlay, x, 0);
    for (int64_t y = kRows - 1; y < overlay.model.height; ++y) block.template AddImageRow<0, kRows - 1>(overlay, x, y);
    if constexpr (kRows == 2) block.template AddImageRow<1, 1>(overlay, x, overlay.model.height);
    block.Store(x, sums);
  }

 private:
  using Lanes = CrossSumLanes<Isa>;
  static constexpr int64_t kRun = kRunLength<Isa>;

  template <int kFirstRow, int kLastRow>
  [[gnu::always_inline]] void AddImageRow(const Overlay& overlay, int64_t x, int64_t y) {
    const ImageView& model = overlay.model;
    const uint8_t* pixels = overlay.image + y * overlay.imagePitch + x;
    int64_t column = 0;
    for (; column + 2 <= model.width; column += 2) {
#pragma GCC unroll 2
      for (int row = kFirstRow; row <= kLastRow; ++row)
        AddTwoColumns(lanes_[row], pixels + column, &model.At(column, y - row));
    }
    if (column == model.width) return;
#pragma GCC unroll 2
    for (int row = kFirstRow; row <= kLastRow; ++row)
      AddLastColumn(lanes_[row], pixels + column, model.At(column, y - row));
  }

  [[gnu::always_inline]] static void AddTwoColumns(Lanes (&runs)[kRuns], const uint8_t* pixels, const uint8_t* model) {
    uint16_t twoPixels;
    std::memcpy(&twoPixels, model, sizeof twoPixels);
    const auto pair = Isa::BroadcastPixelPair(twoPixels);
#pragma GCC unroll 2
    for (int run = 0; run < kRuns; ++run) runs[run].Add(pixels + run * kRun, pair);
  }

  // A lone model pixel is paired with a zero, on the side that keeps the load inside the windows.
  [[gnu::always_inline]] static void AddLastColumn(Lanes (&runs)[kRuns], const uint8_t* pixels, uint8_t modelPixel) {
    const auto zeroAfter = Isa::BroadcastPixelPair(modelPixel);
    const auto zeroBefore = Isa::BroadcastPixelPair(modelPixel << 8);
#pragma GCC unroll 2
    for (int run = 0; run < kRuns; ++run) {
      runs[run].even = Lanes::Accumulate(runs[run].even, pixels + run * kRun, zeroAfter);
      runs[run].odd = Lanes::Accumulate(runs[run].odd, pixels + run * kRun, zeroBefore);
    }
  }

  [[gnu::always_inline]] void Store(int64_t x, uint32_t (*sums)[kMaxStripWidth]) const {
#pragma GCC unroll 2
    for (int row = 0; row < kRows; ++row) {
#pragma GCC unroll 2
      for (int run = 0; run < kRuns; ++run) {
        Isa::StoreInterleaved(&sums[row][x + run * kRun], lanes_[row][run].even, lanes_[row][run].odd);
      }
    }
  }

  Lanes lanes_[kRows][kRuns];
};

// The cross sum of one position, for strips that are shorter than a run: the vectors lie along the model's rows.
template <typename Isa>
uint32_t CrossSumAt(const Overlay& overlay, int64_t x, int64_t y) {
  constexpr int64_t kRun = kRunLength<Isa>;
  const ImageView& model = overlay.model;
  auto lanes = Isa::Zero();
  uint32_t rowEnds = 0;
  for (int64_t row = 0; row < model.height; ++row) {
    const uint8_t* imageRow = overlay.image + (y + row) * overlay.imagePitch + x;
    const uint8_t* modelRow = model.Row(row);
    int64_t column = 0;
    for (; column + kRun <= model.width; column += kRun) {
      const auto modelPixels = Isa::template LoadPixels<uint16_t>(modelRow + column);
      lanes = CrossSumLanes<Isa>::Accumulate(lanes, imageRow + column, modelPixels);
    }
    for (; column < model.width; ++column) rowEnds += imageRow[column] * modelRow[column];
  }
  return Isa::template Total<uint32_t>(lanes) + rowEnds;
}

// The cross sums of a strip of `count` positions in each of kRows rows, modulo 2^32.
template <typename Isa, int kRows>
void ComputeCrossSums(const Overlay& overlay, int64_t count, uint32_t (*sums)[kMaxStripWidth]) {
  constexpr int64_t kRun = kRunLength<Isa>;
  if (count < kRun) {
    for (int row = 0; row < kRows; ++row) {
      for (int64_t x = 0; x < count; ++x) sums[row][x] = CrossSumAt<Isa>(overlay, x, row);
    }
    return;
  }
  int64_t x = 0;
  for (; x + 2 * kRun <= count; x += 2 * kRun) CrossSumBlock<Isa, kRows, 2>::Compute(overlay, x, sums);
  // The last run moves back to end at the last position, and computes some sums a second time.
  for (; x < count; x += kRun)
    CrossSumBlock<Isa, kRows, 1>::Compute(overlay, x + kRun <= count ? x : count - kRun, sums);
}

// The same, exact for a model of any size.
template <typename Isa, int kRows>
void ComputeCrossSums(const Overlay& overlay, int64_t count, uint64_t (*sums)[kMaxStripWidth]) {
  std::memset(sums, 0, kRows * sizeof *sums);
  ForEachTile(overlay.model.width, overlay.model.height, [&](const Tile& tile) {
    const Overlay tileOverlay{overlay.image + tile.y * overlay.imagePitch + tile.x, overlay.imagePitch,
                              overlay.model.Window(tile.x, tile.y, tile.width, tile.height)};
    uint32_t tileSums[kRows][kMaxStripWidth];
    ComputeCrossSums<Isa, kRows>(tileOverlay, count, tileSums);
    for (int row = 0; row < kRows; ++row) {
      for (int64_t x = 0; x < count; ++x) sums[row][x] += tileSums[row][x];
    }
  });
}

}  // namespace
}  // namespace kov::pat
