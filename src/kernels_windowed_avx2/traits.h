// What the kernel template needs of AVX2 beyond the common vector operations.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "kernels/simd/avx2_traits.h"

namespace kov::pat {
namespace {

struct WindowedAvx2 : Avx2 {
  // In 16-bit lanes: the low byte in every even one, the high byte in every odd one.
  static Vector BroadcastPixelPair(uint16_t twoPixels) {
    return _mm256_unpacklo_epi8(_mm256_set1_epi16(twoPixels), Zero());
  }

  struct Doubles : Avx2Doubles {
    static Real SquareRoot(Real v) { return _mm256_sqrt_pd(v); }
    static bool AnyPositive(Real v) { return _mm256_movemask_pd(Real(v > 0)) != 0; }
    static __m128 RoundToFloats(Real v) { return _mm256_cvtpd_ps(v); }
  };
};

}  // namespace
}  // namespace kov::pat
