// The arithmetic of warps. Positions are fixed point, so stepping along a row is exact and every path, scalar or
// vector, edge or interior, computes the same pixels. Free of inline functions, for the sake of the AVX2 file.
#pragma once

#include <cstdint>

namespace kov::host {

// The sum of two fractions fits in 32 bits, with the carry on top.
inline constexpr int kFractionBits = 31;
inline constexpr int64_t kOnePixel = int64_t{1} << kFractionBits;

// Interpolation weights. Two of them times a pixel fit in 31 bits.
inline constexpr int kWeightBits = 11;
inline constexpr int32_t kFullWeight = 1 << kWeightBits;

struct FixedPoint {
  int64_t x;
  int64_t y;
};

// Part of a destination row, all of whose taps lie in the source.
struct InteriorRun {
  const uint8_t* source;
  int64_t pitch;
  FixedPoint start;  // with the sampler's rounding bias added
  FixedPoint step;
  uint8_t* destination;
  int64_t count;
};

inline constexpr int64_t kAvx2WarpLanes = 8;

// Needs at least kAvx2WarpLanes pixels and a source of less than 2 GiB.
void WarpBilinearAvx2(const InteriorRun& run);

}  // namespace kov::host
