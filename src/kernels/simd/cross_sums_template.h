// The cross sums of a row of positions.
//
// Two neighbouring model pixels are broadcast and multiplied with a run of image pixels. Every 32-bit lane then holds
// a part of the cross sum of one even position; the same run, begun one pixel later, serves the odd positions. No lane
// is ever added to another, so the cost per position does not rise for small models.
#pragma once

#include <cstdint>

#include "kernels/simd/row_kernels.h"
#include "kernels/simd/sse2_traits.h"

namespace kov::pat {
namespace {

template <typename Isa>
struct CrossSumLanes {
  using Vector = typename Isa::Vector;
  static constexpr int64_t kPositions = Isa::kBytes / sizeof(uint16_t);

  Vector even = Isa::Zero();
  Vector odd = Isa::Zero();

  [[gnu::always_inline]] void Add(const uint8_t* pixels, Vector modelPair) {
    even = Accumulate(even, pixels, modelPair);
    odd = Accumulate(odd, pixels + 1, modelPair);
  }

  [[gnu::always_inline]] static Vector Accumulate(Vector sums, const uint8_t* pixels, Vector modelPair) {
    return Isa::template Add<uint32_t>(sums, Isa::MultiplyPairs(Isa::template LoadPixels<uint16_t>(pixels), modelPair));
  }
};

// One or two vectors' worth of positions, from position x on.
template <typename Isa, bool kTwoVectors>
void SumCrossBlock(const CrossSumRow& row, int64_t x, uint32_t* sums) {
  constexpr int64_t kPositions = CrossSumLanes<Isa>::kPositions;
  CrossSumLanes<Isa> first;
  CrossSumLanes<Isa> second;
  for (int64_t j = 0; j < row.model.height; ++j) {
    const uint8_t* pixels = row.image + j * row.imagePitch + x;
    const uint16_t* modelRow = row.model.Row(j);
    for (int64_t i = 0; i < row.model.width; i += 2) {
      const auto modelPair = Isa::BroadcastPair(modelRow + i);
      first.Add(pixels + i, modelPair);
      if constexpr (kTwoVectors) second.Add(pixels + i + kPositions, modelPair);
    }
  }
  Isa::StoreInterleaved(sums + x, first.even, first.odd);
  if constexpr (kTwoVectors) Isa::StoreInterleaved(sums + x + kPositions, second.even, second.odd);
}

// Reads at most kCrossSumGroup bytes past the last pixel that the positions cover.
template <typename Isa>
void SumCrossRow(const CrossSumRow& row, uint32_t* sums) {
  constexpr int64_t kPositions = CrossSumLanes<Isa>::kPositions;
  static_assert(CrossSumLanes<Sse2>::kPositions == kCrossSumGroup);
  const int64_t end = (row.count + kCrossSumGroup - 1) / kCrossSumGroup * kCrossSumGroup;
  int64_t x = 0;
  for (; x + 2 * kPositions <= end; x += 2 * kPositions) SumCrossBlock<Isa, true>(row, x, sums);
  for (; x + kPositions <= end; x += kPositions) SumCrossBlock<Isa, false>(row, x, sums);
  if (x < end) SumCrossBlock<Sse2, false>(row, x, sums);
}

}  // namespace
}  // namespace kov::pat
