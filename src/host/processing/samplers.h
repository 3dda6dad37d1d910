// The three interpolations. Each adds kBias to a position so that dropping low bits rounds it, reads the taps from
// kTapsBefore pixels before to kTapsAfter pixels after the whole part, and gets them through tap(dx, dy).
#pragma once

#include <algorithm>
#include <array>

#include "host/processing/fixed_point.h"

namespace kov::host {

constexpr int32_t PhaseOf(int64_t position) {
  return static_cast<int32_t>(position >> (kFractionBits - kWeightBits)) & (kFullWeight - 1);
}

// Drops the scale of the horizontal and the vertical weights.
constexpr int32_t Unweighted(int32_t sum) { return (sum + (1 << (2 * kWeightBits - 1))) >> 2 * kWeightBits; }

inline constexpr int64_t kHalfPhase = kOnePixel / kFullWeight / 2;

struct NearestSampler {
  static constexpr int64_t kBias = kOnePixel / 2;
  static constexpr int kTapsBefore = 0;
  static constexpr int kTapsAfter = 0;

  template <typename Tap>
  static uint8_t Sample(FixedPoint /*position*/, Tap tap) {
    return tap(0, 0);
  }
};

struct BilinearSampler {
  static constexpr int64_t kBias = kHalfPhase;
  static constexpr int kTapsBefore = 0;
  static constexpr int kTapsAfter = 1;

  static constexpr int32_t Blend(int32_t first, int32_t second, int32_t phase) {
    return first * kFullWeight + (second - first) * phase;
  }

  template <typename Tap>
  static uint8_t Sample(FixedPoint position, Tap tap) {
    const int32_t top = Blend(tap(0, 0), tap(1, 0), PhaseOf(position.x));
    const int32_t bottom = Blend(tap(0, 1), tap(1, 1), PhaseOf(position.x));
    return static_cast<uint8_t>(Unweighted(Blend(top, bottom, PhaseOf(position.y))));
  }
};

using CubicWeights = std::array<int16_t, 4>;

// The Catmull-Rom spline at every phase. The weights add up exactly, so flat areas stay flat.
inline constexpr auto kCubicWeights = [] {
  const auto scaled = [](double weight) {
    return static_cast<int16_t>(weight * kFullWeight + (weight < 0 ? -0.5 : 0.5));
  };
  std::array<CubicWeights, kFullWeight> table = {};
  for (int32_t phase = 0; phase < kFullWeight; ++phase) {
    const double t = static_cast<double>(phase) / kFullWeight;
    const int16_t before = scaled(-t * (1 - t) * (1 - t) / 2);
    const int16_t next = scaled(t * (1 + t * (4 - 3 * t)) / 2);
    const int16_t after = scaled(-t * t * (1 - t) / 2);
    table[phase] = {before, static_cast<int16_t>(kFullWeight - before - next - after), next, after};
  }
  return table;
}();

struct BicubicSampler {
  static constexpr int64_t kBias = kHalfPhase;
  static constexpr int kTapsBefore = 1;
  static constexpr int kTapsAfter = 2;

  template <typename Tap>
  static uint8_t Sample(FixedPoint position, Tap tap) {
    const CubicWeights& across = kCubicWeights[PhaseOf(position.x)];
    const CubicWeights& down = kCubicWeights[PhaseOf(position.y)];
    const auto row = [&](int dy) {
      return across[0] * tap(-1, dy) + across[1] * tap(0, dy) + across[2] * tap(1, dy) + across[3] * tap(2, dy);
    };
    const int32_t sum = down[0] * row(-1) + down[1] * row(0) + down[2] * row(1) + down[3] * row(2);
    return static_cast<uint8_t>(std::clamp(Unweighted(sum), 0, int32_t{UINT8_MAX}));
  }
};

}  // namespace kov::host
