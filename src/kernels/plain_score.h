// The arithmetic of one position, for the members that use no vectors.
#pragma once

#include <cstdint>

#include "kernels/views.h"

namespace kov::pat {

template <typename ModelPixel>
uint64_t PlainCrossSum(const uint8_t* image, int64_t imagePitch, const View<ModelPixel>& model) {
  uint64_t sum = 0;
  for (int64_t y = 0; y < model.height; ++y, image += imagePitch) {
    const ModelPixel* modelRow = model.Row(y);
    for (int64_t x = 0; x < model.width; ++x) sum += uint64_t{image[x]} * modelRow[x];
  }
  return sum;
}

// The score before it becomes an integer: 0 without a positive correlation, and infinite where rounding has left a
// flat window a positive one.
inline double ScoreQuotient(uint64_t s1, uint64_t s2, uint64_t s12, const ModelConstants& model) {
  const auto sum = static_cast<double>(s1);
  const double numerator = model.pixelCount * static_cast<double>(s12) - sum * model.sum;
  if (!(numerator > 0)) return 0;
  return numerator * numerator / ((model.pixelCount * static_cast<double>(s2) - sum * sum) * model.k);
}

// The pruning rule of the plain members. `above` is null in a first row.
inline bool FollowsZero(const uint16_t* scores, const uint16_t* above, int64_t x) {
  return (above != nullptr && above[x] == 0) || (x > 0 && scores[x - 1] == 0);
}

}  // namespace kov::pat
