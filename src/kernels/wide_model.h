#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "kernels/views.h"

namespace kov::pat {

// The number of elements that WidenModel writes.
inline int64_t WideModelSize(const ImageView& pixels) { return RoundUp(pixels.width, kModelRowGroup) * pixels.height; }

// Copies a model into the form that the cross-sum kernels read: 16 bits, rows padded with zeros. Pixels that the care
// mask, if it has data, leaves out become 0 too.
inline View<const uint16_t> WidenModel(const ImageView& pixels, const ImageView& careMask, uint16_t* storage) {
  const View<uint16_t> wide{storage, pixels.width, pixels.height, RoundUp(pixels.width, kModelRowGroup)};
  for (int64_t y = 0; y < wide.height; ++y) {
    for (int64_t x = 0; x < wide.pitch; ++x) {
      const bool counts = x < wide.width && (careMask.data == nullptr || careMask.At(x, y) != 0);
      wide.At(x, y) = counts ? pixels.At(x, y) : 0;
    }
  }
  return wide;
}

}  // namespace kov::pat
