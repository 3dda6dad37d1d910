// Single SSE2 steps on 16-byte vectors in memory, for code that runs on any processor. "Aligned" means to 16 bytes.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace kov::pat {

// The 8 bytes at any address, in the low half; the high half is 0.
inline __m128i SseLoad8(const void* address) { return _mm_loadl_epi64(static_cast<const __m128i*>(address)); }

inline __m128i SseLoadAligned16(const void* address) { return _mm_load_si128(static_cast<const __m128i*>(address)); }

// The 16 bytes at any address.
inline __m128i SseLoadHalves16(const void* address) { return _mm_loadu_si128(static_cast<const __m128i*>(address)); }

// These two store at any address.
inline void SseStoreLow8(void* destination, const __m128i& source) {
  _mm_storel_epi64(static_cast<__m128i*>(destination), source);
}

inline void SseStoreHalves16(void* destination, const __m128i& source) {
  _mm_storeu_si128(static_cast<__m128i*>(destination), source);
}

inline void SseCopyAligned16(void* destination, const void* source) {
  _mm_store_si128(static_cast<__m128i*>(destination), SseLoadAligned16(source));
}

// The low 16 bits of the square of every 16-bit lane, which is the whole square of a pixel.
inline __m128i SseSquare16(const __m128i& words) { return _mm_mullo_epi16(words, words); }

// Transposes the matrix of 32-bit elements whose rows are the four vectors.
inline void SseTranspose4x4(__m128i& row0, __m128i& row1, __m128i& row2, __m128i& row3) {
  const __m128i upperLeft = _mm_unpacklo_epi32(row0, row1);
  const __m128i upperRight = _mm_unpackhi_epi32(row0, row1);
  const __m128i lowerLeft = _mm_unpacklo_epi32(row2, row3);
  const __m128i lowerRight = _mm_unpackhi_epi32(row2, row3);
  row0 = _mm_unpacklo_epi64(upperLeft, lowerLeft);
  row1 = _mm_unpackhi_epi64(upperLeft, lowerLeft);
  row2 = _mm_unpacklo_epi64(upperRight, lowerRight);
  row3 = _mm_unpackhi_epi64(upperRight, lowerRight);
}

// consume(produce(vector) + vector), added in wrapping 32-bit lanes.
template <typename Producer, typename Consumer>
auto SseAddThenForward(const __m128i& vector, const Producer& produce, const Consumer& consume) {
  const __m128i produced = produce(vector);
  return consume(_mm_add_epi32(produced, vector));
}

constexpr uint64_t ZeroExtend8(uint8_t value) { return value; }

}  // namespace kov::pat
