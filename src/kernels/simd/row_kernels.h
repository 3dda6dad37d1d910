// The steps of a score map that depend on the instruction set. Each works on one row of positions through raw
// pointers; storage, pruning and threads are the business of the drivers, which run on any processor.
#pragma once

#include <cstdint>

#include "kernels/views.h"

namespace kov::pat {

// Cross sums are written in whole groups of this many positions.
inline constexpr int64_t kCrossSumGroup = 8;

// The cross sums S12 of consecutive positions, modulo 2^32.
struct CrossSumRow {
  const uint8_t* image;  // the pixel under the model's top-left pixel at the first position
  int64_t imagePitch;
  View<const uint16_t> model;  // a zero follows every row of odd width
  int64_t count;
};
using CrossSumsFn = void (*)(const CrossSumRow& row, uint32_t* sums);

// For every image column, the sum of the pixels in the window's rows and the sum of their squares.
template <typename Sum>
struct ColumnSums {
  Sum* sums;
  Sum* squares;
  int64_t count;
};

// The sums of consecutive positions. All four arrays are used up to the next multiple of kMapRowGroup.
template <typename Sum>
struct ScoreRow {
  const Sum* s1;
  const Sum* s2;
  const Sum* s12;
  uint16_t* scores;
  int64_t count;
};
template <typename Sum>
using ScoreRowFn = void (*)(const ScoreRow<Sum>& row, const ModelConstants& model);

template <typename Sum>
struct SlidingKernels {
  // Adds one image row to the column sums and, unless `leaving` is null, takes another out.
  void (*slideColumns)(const uint8_t* entering, const uint8_t* leaving, const ColumnSums<Sum>& columns);
  // windows[x] = columns[x] + ... + columns[x + width - 1], for x below count.
  void (*slideWindow)(const Sum* columns, int64_t width, int64_t count, Sum* windows);
};

// The pixels of one run of a care mask sum to table[end + x] - table[begin + x] at position x, in a table of running
// sums along the image rows.
struct RunOffsets {
  int64_t begin;
  int64_t end;
};

// Window sums under a care mask, modulo 2^32.
struct MaskedSumKernels {
  // sums[x] = pixels[0] + ... + pixels[x - 1] for x from 0 to count, and the same for the squares.
  void (*runningSums)(const uint8_t* pixels, int64_t count, uint32_t* sums, uint32_t* squares);
  // The sum of all runs at each position. The count of positions is a multiple of kCrossSumGroup.
  void (*sumRuns)(const uint32_t* table, const RunOffsets* runs, int64_t runCount, int64_t count, uint32_t* windows);
};

struct RowKernels {
  SlidingKernels<uint32_t> slide32;
  SlidingKernels<uint64_t> slide64;
  MaskedSumKernels masked;
  CrossSumsFn crossSums;
  ScoreRowFn<uint32_t> score32InFloat;
  ScoreRowFn<uint32_t> score32InDouble;
  ScoreRowFn<uint64_t> score64InDouble;
  ScoreRowFn<uint32_t> score32HalfUp;
};

extern const RowKernels kSse2RowKernels;
extern const RowKernels kAvx2RowKernels;

}  // namespace kov::pat
