// Window sums under a care mask. A run of cared-for pixels costs one subtraction, however long it is.
#pragma once

#include <cstdint>

#include "kernels/simd/row_kernels.h"

namespace kov::pat {
namespace {

// Fills tables of count + 1 entries in which entry k is the total of the first k pixels, so a run
// from b to e costs entry e minus entry b. Entries may wrap at 2^32; the difference is still right
// as long as the run's own total fits 32 bits.
template <typename Isa>
void RunningSums(const uint8_t* pixels, int64_t count, uint32_t* sums, uint32_t* squares) {
  using Vector = typename Isa::Vector;
  constexpr int64_t kLanes = Isa::kBytes / sizeof(uint32_t);
  const auto append = [](Vector values, Vector& before, uint32_t* destination) {
    const Vector running = Isa::template RunningSums<uint32_t>(values);
    Isa::Store(destination, Isa::template Add<uint32_t>(before, running));
    before = Isa::template Add<uint32_t>(before, Isa::template BroadcastLast<uint32_t>(running));
  };

  // The scalar tail reads this entry when the row is shorter than one vector.
  sums[0] = squares[0] = 0;
  Vector sumBefore = Isa::Zero();
  Vector squaresBefore = Isa::Zero();
  int64_t x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    const Vector values = Isa::template LoadPixels<uint32_t>(pixels + x);
    append(values, sumBefore, sums + x + 1);
    // Each 32-bit lane holds a pixel and a zero upper word, so the pair product is the pixel's
    // square.
    append(Isa::MultiplyPairs(values, values), squaresBefore, squares + x + 1);
  }
  for (; x < count; ++x) {
    sums[x + 1] = sums[x] + pixels[x];
    squares[x + 1] = squares[x] + pixels[x] * pixels[x];
  }
}

// Handles kVectors * kLanes neighbouring windows at once: moving a window by one pixel moves both
// table lookups by one entry.
template <typename Isa, int kVectors>
void SumRunsBlock(const uint32_t* table, const RunOffsets* runs, int64_t runCount, uint32_t* windows) {
  constexpr int64_t kLanes = Isa::kBytes / sizeof(uint32_t);
  typename Isa::Vector totals[kVectors] = {};
  for (const RunOffsets* run = runs; run != runs + runCount; ++run) {
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
      const uint32_t* at = table + v * kLanes;
      const auto sum = Isa::template Subtract<uint32_t>(Isa::Load(at + run->end), Isa::Load(at + run->begin));
      totals[v] = Isa::template Add<uint32_t>(totals[v], sum);
    }
  }
#pragma GCC unroll 4
  for (int v = 0; v < kVectors; ++v) Isa::Store(windows + v * kLanes, totals[v]);
}

template <typename Isa>
void SumRuns(const uint32_t* table, const RunOffsets* runs, int64_t runCount, int64_t count, uint32_t* windows) {
  constexpr int64_t kLanes = Isa::kBytes / sizeof(uint32_t);
  constexpr int kBlock = 4;
  int64_t x = 0;
  for (; x + kBlock * kLanes <= count; x += kBlock * kLanes)
    SumRunsBlock<Isa, kBlock>(table + x, runs, runCount, windows + x);
  // Whole vectors are stored here too, so `windows` and the table need room for up to kLanes - 1
  // positions beyond count.
  for (; x < count; x += kLanes) SumRunsBlock<Isa, 1>(table + x, runs, runCount, windows + x);
}

}  // namespace
}  // namespace kov::pat
