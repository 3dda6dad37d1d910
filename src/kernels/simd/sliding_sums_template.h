// Running column sums and the window sums over them. Differences wrap in the unsigned sums; the totals stay exact.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kernels/simd/row_kernels.h"
#include "kernels/simd/sse2_traits.h"

namespace kov::pat {
namespace {

// Does the whole vectors of SlideColumns and returns the number of columns in them.
template <typename Isa, typename Sum>
int64_t SlideColumnVectors(const uint8_t* entering, const uint8_t* leaving, ColumnSums<Sum> columns) {
  using Vector = typename Isa::Vector;
  constexpr int64_t kLanes = Isa::kBytes / sizeof(Sum);
  // The difference may wrap, but adding it wraps back: a sum of 1000 with 50 added and 200 removed
  // ends at 850.
  const auto update = [](Sum* sums, Vector added, Vector removed) {
    Isa::Store(sums, Isa::template Add<Sum>(Isa::Load(sums), Isa::template Subtract<Sum>(added, removed)));
  };
  int64_t x = 0;
  for (; x + kLanes <= columns.count; x += kLanes) {
    const Vector added = Isa::template LoadPixels<Sum>(entering + x);
    // Without a leaving row, zeros are subtracted, so the sums only grow.
    const Vector removed = leaving != nullptr ? Isa::template LoadPixels<Sum>(leaving + x) : Isa::Zero();
    update(columns.sums + x, added, removed);
    // A zero-extended pixel fills just the lowest 16-bit lane of its Sum lane, so the pairwise
    // products add up to its square alone, at most 65025, for both widths of Sum.
    update(columns.squares + x, Isa::MultiplyPairs(added, added), Isa::MultiplyPairs(removed, removed));
  }
  return x;
}

template <typename Isa, typename Sum>
void SlideColumns(const uint8_t* entering, const uint8_t* leaving, const ColumnSums<Sum>& columns) {
  int64_t x = 0;
  // Scalar has no vector members, so the call must not even be instantiated for it.
  if constexpr (!std::is_same_v<Isa, Scalar>) x = SlideColumnVectors<Isa>(entering, leaving, columns);
  for (; x < columns.count; ++x) {
    const Sum added = entering[x];
    const Sum removed = leaving != nullptr ? leaving[x] : 0;
    columns.sums[x] += added - removed;
    columns.squares[x] += added * added - removed * removed;
  }
}

// Goes on from windows[0] in whole vectors and returns the first position that is left.
template <typename Isa, typename Sum>
int64_t SlideWindowVectors(const Sum* columns, int64_t width, int64_t count, Sum* windows) {
  constexpr int64_t kLanes = Isa::kBytes / sizeof(Sum);
  // Holds the window just before x in every lane, so windows[0] must be set before the call.
  auto before = Isa::Broadcast(windows[0]);
  int64_t x = 1;
  for (; x + kLanes <= count; x += kLanes) {
    // The column that enters each window minus the one that leaves it. This reads columns up to
    // index count + width - 2.
    const auto steps = Isa::template Subtract<Sum>(Isa::Load(columns + x + width - 1), Isa::Load(columns + x - 1));
    // Running sums turn steps between neighbours into distances from `before`. Columns 1 to 6 with
    // width 2 start at window 3; the steps 2, 2, 2, 2 become 2, 4, 6, 8 and give 5, 7, 9, 11.
    const auto changes = Isa::template RunningSums<Sum>(steps);
    Isa::Store(windows + x, Isa::template Add<Sum>(before, changes));
    before = Isa::template Add<Sum>(before, Isa::template BroadcastLast<Sum>(changes));
  }
  return x;
}

// Sums the first window in full and derives the others from their predecessors. windows[0] is
// written whatever count is, so count must be at least 1.
template <typename Isa, typename Sum>
void SlideWindow(const Sum* columns, int64_t width, int64_t count, Sum* windows) {
  Sum window = 0;
  for (int64_t x = 0; x < width; ++x) window += columns[x];
  windows[0] = window;

  int64_t x = 1;
  if constexpr (!std::is_same_v<Isa, Scalar>) x = SlideWindowVectors<Isa>(columns, width, count, windows);
  // Resumes from the last window stored; x is at least 1 here, so x - 1 is valid.
  for (window = windows[x - 1]; x < count; ++x) {
    window += columns[x + width - 1] - columns[x - 1];
    windows[x] = window;
  }
}

template <typename Isa, typename Sum>
constexpr SlidingKernels<Sum> kSlidingKernels{SlideColumns<Isa, Sum>, SlideWindow<Isa, Sum>};

}  // namespace
}  // namespace kov::pat
