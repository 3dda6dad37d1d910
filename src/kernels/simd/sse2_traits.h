// The vector operations from which the kernels of this folder are built, for SSE2.
//
// The traits and the templates over them have internal linkage: each source file compiles its own copy, with its own
// instruction set, and the linker cannot mix them up.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace kov::pat {
namespace {

// Stands for "no vector": what is too short for the narrowest vector is done one element at a time.
struct Scalar {};

struct Sse2Low;

struct Sse2 {
  using Vector = __m128i;
  using Narrower = Sse2Low;
  static constexpr int64_t kBytes = 16;

  static Vector Zero() { return _mm_setzero_si128(); }
  static Vector Load(const void* source) { return _mm_loadu_si128(static_cast<const Vector*>(source)); }
  static Vector LoadLow(const void* source) { return _mm_loadl_epi64(static_cast<const Vector*>(source)); }
  static void Store(void* destination, Vector v) { _mm_storeu_si128(static_cast<Vector*>(destination), v); }
  static void StoreLow(void* destination, Vector v) { _mm_storel_epi64(static_cast<Vector*>(destination), v); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  // The low halves of two vectors.
  static Vector Combine(Vector low, Vector high) { return _mm_unpacklo_epi64(low, high); }

  // One pixel for each lane of the given type, zero-extended. Nothing more is read.
  template <typename Lane>
  static Vector LoadPixels(const uint8_t* pixels) {
    if constexpr (sizeof(Lane) == 2) return _mm_unpacklo_epi8(LoadLow(pixels), Zero());
    if constexpr (sizeof(Lane) == 4)
      return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_loadu_si32(pixels), Zero()), Zero());
    if constexpr (sizeof(Lane) == 8) return _mm_set_epi64x(pixels[1], pixels[0]);
  }

  // The four low bytes, zero-extended to 32-bit lanes.
  static __m128i BytesAsInts(__m128i v) { return _mm_unpacklo_epi16(_mm_unpacklo_epi8(v, Zero()), Zero()); }

  template <typename Lane>
  static Vector Add(Vector a, Vector b) {
    if constexpr (sizeof(Lane) == 2) return _mm_add_epi16(a, b);
    if constexpr (sizeof(Lane) == 4) return _mm_add_epi32(a, b);
    if constexpr (sizeof(Lane) == 8) return _mm_add_epi64(a, b);
  }

  // total += v in 32-bit lanes, as an instruction that the compiler leaves as it stands: it neither adds several such
  // terms together before adding them to the total, which takes registers, nor moves the total to another register.
  static void AddInPlace(Vector& total, Vector v) {
    Vector sum = total;
#ifdef __AVX__
    asm("vpaddd %1, %0, %0" : "+x"(sum) : "x"(v));
#else
    asm("paddd %1, %0" : "+x"(sum) : "x"(v));
#endif
    total = sum;
  }

  template <typename Lane>
  static Vector Subtract(Vector a, Vector b) {
    return sizeof(Lane) == 4 ? _mm_sub_epi32(a, b) : _mm_sub_epi64(a, b);
  }

  // Every lane receives the sum of itself and all lanes before it.
  template <typename Lane>
  static Vector RunningSums(Vector v) {
    if constexpr (sizeof(Lane) == 4) v = Add<Lane>(v, _mm_slli_si128(v, 4));
    return Add<Lane>(v, _mm_slli_si128(v, 8));
  }

  template <typename Lane>
  static Vector Broadcast(Lane value) {
    return sizeof(Lane) == 4 ? _mm_set1_epi32(static_cast<int32_t>(value))
                             : _mm_set1_epi64x(static_cast<int64_t>(value));
  }

  template <typename Lane>
  static Vector BroadcastLast(Vector v) {
    return sizeof(Lane) == 4 ? _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)) : _mm_unpackhi_epi64(v, v);
  }

  // The sum of all lanes, wrapping in the lane's width.
  template <typename Lane>
  static Lane Total(Vector v) {
    v = Add<Lane>(v, _mm_unpackhi_epi64(v, v));
    if constexpr (sizeof(Lane) == 4) v = Add<Lane>(v, _mm_srli_si128(v, 4));
    return static_cast<Lane>(_mm_cvtsi128_si64(v));
  }

  // The bytes at even and at odd offsets, as 16-bit lanes.
  static Vector EvenBytes(Vector v) { return And(v, _mm_set1_epi16(UINT8_MAX)); }
  static Vector OddBytes(Vector v) { return _mm_srli_epi16(v, 8); }

  // Bytes summed in twos into 16-bit lanes, and in eights into 64-bit lanes.
  static Vector SumBytePairs(Vector v) { return Add<uint16_t>(EvenBytes(v), OddBytes(v)); }
  static Vector SumBytes(Vector v) { return _mm_sad_epu8(v, Zero()); }

  // Multiplies 16-bit lanes and adds the products in twos into 32-bit lanes.
  static Vector MultiplyPairs(Vector a, Vector b) { return _mm_madd_epi16(a, b); }

  // The two 16-bit values at the address in every 32-bit lane.
  static Vector BroadcastPair(const uint16_t* pair) { return _mm_shuffle_epi32(_mm_loadu_si32(pair), 0); }

  // (v + 2) / 4 in 16-bit lanes.
  static Vector RoundedQuarter(Vector v) { return _mm_srli_epi16(Add<uint16_t>(v, _mm_set1_epi16(2)), 2); }

  // The 16-bit lanes of a, then those of b, as bytes.
  static Vector PackToBytes(Vector a, Vector b) { return _mm_packus_epi16(a, b); }

  // Stores the 32-bit lanes of two vectors in turn.
  static void StoreInterleaved(uint32_t* destination, Vector even, Vector odd) {
    Store(destination, _mm_unpacklo_epi32(even, odd));
    Store(destination + kBytes / sizeof(uint32_t), _mm_unpackhi_epi32(even, odd));
  }
};

// Loads only the low half of a register, for rows of 8 to 15 pixels.
struct Sse2Low : Sse2 {
  using Narrower = Scalar;
  static constexpr int64_t kBytes = 8;

  static Vector Load(const void* source) { return LoadLow(source); }
};

// The floating-point lanes in which scores are computed. Their arithmetic is written with the ordinary operators.
// Conversions to integers give INT32_MIN for what does not fit.

inline constexpr double kTwoToThe32 = 4294967296.0;
inline constexpr double kTwoToThe52 = 4503599627370496.0;

struct Sse2Floats {
  using Real = __m128;
  static constexpr int64_t kLanes = 4;

  static Real Broadcast(double value) { return _mm_set1_ps(static_cast<float>(value)); }

  // Rounds twice for a value with the top bit set, which a direct conversion would not. Scores depend on that.
  static Real Load(const uint32_t* sums) {
    const __m128i v = Sse2::Load(sums);
    return _mm_cvtepi32_ps(v) + _mm_and_ps(_mm_castsi128_ps(_mm_srai_epi32(v, 31)), Broadcast(kTwoToThe32));
  }

  static Real PositiveOrZero(Real v) { return _mm_max_ps(v, _mm_setzero_ps()); }
  static __m128i Round(Real v) { return _mm_cvtps_epi32(v); }
  static __m128i Truncate(Real v) { return _mm_cvttps_epi32(v); }
  static __m128i PackToWords(__m128i v) { return _mm_packs_epi32(v, v); }
  static void StoreWords(uint16_t* destination, __m128i words) { Sse2::StoreLow(destination, words); }
};

struct Sse2Doubles {
  using Real = __m128d;
  static constexpr int64_t kLanes = 2;

  static Real Broadcast(double value) { return _mm_set1_pd(value); }

  static Real Load(const uint32_t* sums) {
    return FromLowHalves(_mm_unpacklo_epi32(Sse2::LoadLow(sums), Sse2::Zero()));
  }
  static Real Load(const uint64_t* sums) {
    const __m128i v = Sse2::Load(sums);
    return FromLowHalves(_mm_srli_epi64(v, 32)) * Broadcast(kTwoToThe32) +
           FromLowHalves(Sse2::And(v, _mm_set1_epi64x(UINT32_MAX)));
  }

  static Real PositiveOrZero(Real v) { return _mm_max_pd(v, _mm_setzero_pd()); }
  static __m128i Round(Real v) { return _mm_cvtpd_epi32(v); }
  static __m128i Truncate(Real v) { return _mm_cvttpd_epi32(v); }
  static __m128i PackToWords(__m128i v) { return _mm_packs_epi32(v, v); }
  static void StoreWords(uint16_t* destination, __m128i words) { _mm_storeu_si32(destination, words); }

 private:
  // An integer below 2^52 in the mantissa of 2^52 makes the double 2^52 + that integer.
  static Real FromLowHalves(__m128i v) {
    return _mm_or_pd(_mm_castsi128_pd(v), Broadcast(kTwoToThe52)) - Broadcast(kTwoToThe52);
  }
};

}  // namespace
}  // namespace kov::pat
