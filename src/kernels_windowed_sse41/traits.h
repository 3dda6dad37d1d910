// What the kernel template needs of SSE4.1 beyond the common vector operations.
#pragma once

#include <smmintrin.h>

#include <cstdint>

#include "kernels/simd/sse2_traits.h"

namespace kov::pat {
namespace {

struct WindowedSse41 : Sse2 {
  // SSE4.1 widens as it loads, which shows in the inner loop of the cross sums.
  template <typename Lane>
  static Vector LoadPixels(const uint8_t* pixels) {
    if constexpr (sizeof(Lane) == sizeof(uint16_t)) return _mm_cvtepu8_epi16(LoadLow(pixels));
    return Sse2::LoadPixels<Lane>(pixels);
  }

  // In 16-bit lanes: the low byte in every even one, the high byte in every odd one.
  static Vector BroadcastPixelPair(uint16_t twoPixels) {
    constexpr char kZero = -1;
    const Vector order = _mm_setr_epi8(0, kZero, 1, kZero, 0, kZero, 1, kZero, 0, kZero, 1, kZero, 0, kZero, 1, kZero);
    return _mm_shuffle_epi8(_mm_cvtsi32_si128(twoPixels), order);
  }

  struct Doubles : Sse2Doubles {
    static Real SquareRoot(Real v) { return _mm_sqrt_pd(v); }
    static bool AnyPositive(Real v) { return _mm_movemask_pd(Real(v > 0)) != 0; }
    static __m128 RoundToFloats(Real v) { return _mm_cvtpd_ps(v); }
  };
};

}  // namespace
}  // namespace kov::pat
