// The operations of sse2_traits.h for AVX2. Only files compiled for that instruction set include this header.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "kernels/simd/sse2_traits.h"

namespace kov::pat {
namespace {

// Integer operations on 256-bit vectors, under the names that the kernel templates expect of their
// Isa parameter. Lane selects the element width, and Narrower is the set that a template can turn
// to when a row is too short for one of these vectors.
struct Avx2 {
  using Vector = __m256i;
  using Narrower = Sse2;
  static constexpr int64_t kBytes = 32;

  static Vector Zero() { return _mm256_setzero_si256(); }
  static Vector Load(const void* source) { return _mm256_loadu_si256(static_cast<const Vector*>(source)); }
  static void Store(void* destination, Vector v) { _mm256_storeu_si256(static_cast<Vector*>(destination), v); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector Combine(Sse2::Vector low, Sse2::Vector high) { return _mm256_set_m128i(high, low); }
  static __m128i LowHalf(Vector v) { return _mm256_castsi256_si128(v); }
  static __m128i HighHalf(Vector v) { return _mm256_extracti128_si256(v, 1); }

  // Gives each lane one pixel, so the number of pixels taken falls as lanes widen: 16, 8 or 4 for
  // lanes of two, four or eight bytes.
  template <typename Lane>
  static Vector LoadPixels(const uint8_t* pixels) {
    if constexpr (sizeof(Lane) == 2) return _mm256_cvtepu8_epi16(Sse2::Load(pixels));
    if constexpr (sizeof(Lane) == 4) return _mm256_cvtepu8_epi32(Sse2::LoadLow(pixels));
    if constexpr (sizeof(Lane) == 8) return _mm256_cvtepu8_epi64(_mm_loadu_si32(pixels));
  }

  static __m128i BytesAsInts(__m128i v) { return _mm_cvtepu8_epi32(v); }

  template <typename Lane>
  static Vector Add(Vector a, Vector b) {
    if constexpr (sizeof(Lane) == 2) return _mm256_add_epi16(a, b);
    if constexpr (sizeof(Lane) == 4) return _mm256_add_epi32(a, b);
    if constexpr (sizeof(Lane) == 8) return _mm256_add_epi64(a, b);
  }

  // The compiler cannot look into the asm, so it keeps each addition as a single vpaddd and does
  // not regroup a chain of them.
  static void AddInPlace(Vector& total, Vector v) {
    Vector sum = total;
    asm("vpaddd %1, %0, %0" : "+x"(sum) : "x"(v));
    total = sum;
  }

  // Lane must have four or eight bytes; there is no two-byte form here.
  template <typename Lane>
  static Vector Subtract(Vector a, Vector b) {
    return sizeof(Lane) == 4 ? _mm256_sub_epi32(a, b) : _mm256_sub_epi64(a, b);
  }

  // Byte shifts stay inside each half, so the total of the low half is carried over afterwards.
  template <typename Lane>
  static Vector RunningSums(Vector v) {
    // Lanes 1 to 8 become 1 3 5 7 | 5 11 13 15, then 1 3 6 10 | 5 11 18 26, and adding the 10 to
    // the upper half gives 15 21 28 36. Eight-byte lanes skip this first step, as a half holds
    // only two of them.
    if constexpr (sizeof(Lane) == 4) v = Add<Lane>(v, _mm256_slli_si256(v, 4));
    v = Add<Lane>(v, _mm256_slli_si256(v, 8));
    return Add<Lane>(v, _mm256_set_m128i(Sse2::BroadcastLast<Lane>(LowHalf(v)), Sse2::Zero()));
  }

  template <typename Lane>
  static Vector Broadcast(Lane value) {
    return _mm256_broadcastsi128_si256(Sse2::Broadcast(value));
  }

  template <typename Lane>
  static Vector BroadcastLast(Vector v) {
    return sizeof(Lane) == 4 ? _mm256_permutevar8x32_epi32(v, _mm256_set1_epi32(7))
                             : _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 3, 3, 3));
  }

  template <typename Lane>
  static Lane Total(Vector v) {
    return Sse2::Total<Lane>(Sse2::Add<Lane>(LowHalf(v), HighHalf(v)));
  }

  static Vector EvenBytes(Vector v) { return And(v, _mm256_set1_epi16(UINT8_MAX)); }
  static Vector OddBytes(Vector v) { return _mm256_srli_epi16(v, 8); }

  // Not the byte multiply-add, which saturates.
  static Vector SumBytePairs(Vector v) { return Add<uint16_t>(EvenBytes(v), OddBytes(v)); }
  // Each eight bytes give one 64-bit lane of at most 8 * 255 = 2040.
  static Vector SumBytes(Vector v) { return _mm256_sad_epu8(v, Zero()); }

  // Lanes count as signed 16-bit values. Two pixel products add up to at most 2 * 255 * 255 =
  // 130050, well inside the 32-bit result.
  static Vector MultiplyPairs(Vector a, Vector b) { return _mm256_madd_epi16(a, b); }
  static Vector BroadcastPair(const uint16_t* pair) { return _mm256_broadcastd_epi32(_mm_loadu_si32(pair)); }

  // A rounding multiplication by 1/4, in fixed point with 15 fraction bits.
  static Vector RoundedQuarter(Vector v) { return _mm256_mulhrs_epi16(v, _mm256_set1_epi16(1 << 13)); }

  static Vector PackToBytes(Vector a, Vector b) {
    // Packing works within each half and leaves the quarters as a, b, a, b; the permutation
    // restores the order a, a, b, b.
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0));
  }

  static void StoreInterleaved(uint32_t* destination, Vector even, Vector odd) {
    // Unpacking also stays within halves: low holds pairs 0, 1, 4, 5 and high holds 2, 3, 6, 7.
    // Joining the two low halves first puts the pairs in ascending order.
    const Vector low = _mm256_unpacklo_epi32(even, odd);
    const Vector high = _mm256_unpackhi_epi32(even, odd);
    Store(destination, _mm256_set_m128i(LowHalf(high), LowHalf(low)));
    Store(destination + kBytes / sizeof(uint32_t), _mm256_set_m128i(HighHalf(high), HighHalf(low)));
  }
};

struct Avx2Floats {
  using Real = __m256;
  static constexpr int64_t kLanes = 8;

  static Real Broadcast(double value) { return _mm256_set1_ps(static_cast<float>(value)); }

  // The conversion reads lanes as signed, so a sum from 2^31 on comes out 2^32 too low; the sign
  // mask adds that back. 3000000000 converts to -1294967296 and is then corrected.
  static Real Load(const uint32_t* sums) {
    const __m256i v = Avx2::Load(sums);
    return _mm256_cvtepi32_ps(v) + _mm256_and_ps(_mm256_castsi256_ps(_mm256_srai_epi32(v, 31)), Broadcast(kTwoToThe32));
  }

  // With zero as the second operand, a NaN lane also becomes zero.
  static Real PositiveOrZero(Real v) { return _mm256_max_ps(v, _mm256_setzero_ps()); }
  static __m256i Round(Real v) { return _mm256_cvtps_epi32(v); }
  static __m128i PackToWords(__m256i v) { return _mm_packs_epi32(Avx2::LowHalf(v), Avx2::HighHalf(v)); }
  static void StoreWords(uint16_t* destination, __m128i words) { Sse2::Store(destination, words); }
};

struct Avx2Doubles {
  using Real = __m256d;
  static constexpr int64_t kLanes = 4;

  static Real Broadcast(double value) { return _mm256_set1_pd(value); }

  static Real Load(const uint32_t* sums) { return FromLowHalves(_mm256_cvtepu32_epi64(Sse2::Load(sums))); }
  static Real Load(const uint64_t* sums) {
    const __m256i v = Avx2::Load(sums);
    // Both 32-bit halves convert exactly, and so does the scaling by a power of two; only the
    // addition can round, for sums above 2^53.
    return FromLowHalves(_mm256_srli_epi64(v, 32)) * Broadcast(kTwoToThe32) +
           FromLowHalves(Avx2::And(v, _mm256_set1_epi64x(UINT32_MAX)));
  }

  // a * b - c and c - a * b, each rounded once.
  static Real FusedProductMinus(Real a, Real b, Real c) { return _mm256_fmsub_pd(a, b, c); }
  static Real FusedMinusProduct(Real c, Real a, Real b) { return _mm256_fnmadd_pd(a, b, c); }

  static Real PositiveOrZero(Real v) { return _mm256_max_pd(v, _mm256_setzero_pd()); }
  static __m128i Round(Real v) { return _mm256_cvtpd_epi32(v); }
  static __m128i Truncate(Real v) { return _mm256_cvttpd_epi32(v); }
  // The four words appear twice, and StoreWords writes just the low copy.
  static __m128i PackToWords(__m128i v) { return _mm_packs_epi32(v, v); }
  static void StoreWords(uint16_t* destination, __m128i words) { Sse2::StoreLow(destination, words); }

 private:
  static Real FromLowHalves(__m256i v) {
    // AVX2 has no conversion from 64-bit integers to double. A lane below 2^52 fits the fraction
    // bits of 2^52, so or-ing in 5 gives 2^52 + 5, and the subtraction leaves 5.
    return _mm256_or_pd(_mm256_castsi256_pd(v), Broadcast(kTwoToThe52)) - Broadcast(kTwoToThe52);
  }
};

}  // namespace
}  // namespace kov::pat
