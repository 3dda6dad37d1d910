// Compiled for AVX2: keep to raw pointers and internal linkage.
#include <immintrin.h>

#include "host/processing/fixed_point.h"

namespace kov::host {
namespace {

constexpr int64_t kFractionMask = kOnePixel - 1;

// Eight source positions: the byte offsets of their top-left taps, and the fractions beyond.
struct Positions {
  __m256i offset;
  __m256i fractionX;
  __m256i fractionY;
};

// Offsets wrap around in 32 bits, which is harmless: all that are used lie in the source.
int32_t OffsetOf(int64_t x, int64_t y, int64_t pitch) {
  return static_cast<int32_t>(static_cast<uint64_t>(y >> kFractionBits) * pitch + (x >> kFractionBits));
}

Positions PositionsFrom(const InteriorRun& run, int64_t first) {
  alignas(32) int32_t offset[kAvx2WarpLanes];
  alignas(32) int32_t fractionX[kAvx2WarpLanes];
  alignas(32) int32_t fractionY[kAvx2WarpLanes];
  for (int lane = 0; lane < kAvx2WarpLanes; ++lane) {
    const int64_t x = run.start.x + (first + lane) * run.step.x;
    const int64_t y = run.start.y + (first + lane) * run.step.y;
    offset[lane] = OffsetOf(x, y, run.pitch);
    fractionX[lane] = static_cast<int32_t>(x & kFractionMask);
    fractionY[lane] = static_cast<int32_t>(y & kFractionMask);
  }
  const auto load = [](const int32_t* lanes) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes)); };
  return {load(offset), load(fractionX), load(fractionY)};
}

Positions StrideOf(const InteriorRun& run) {
  const int64_t x = kAvx2WarpLanes * run.step.x;
  const int64_t y = kAvx2WarpLanes * run.step.y;
  return {_mm256_set1_epi32(OffsetOf(x, y, run.pitch)), _mm256_set1_epi32(static_cast<int32_t>(x & kFractionMask)),
          _mm256_set1_epi32(static_cast<int32_t>(y & kFractionMask))};
}

Positions Advance(const Positions& from, const Positions& stride, __m256i pitch) {
  const __m256i sumX = _mm256_add_epi32(from.fractionX, stride.fractionX);
  const __m256i sumY = _mm256_add_epi32(from.fractionY, stride.fractionY);
  const __m256i carries = _mm256_add_epi32(_mm256_srli_epi32(sumX, kFractionBits),
                                           _mm256_and_si256(_mm256_srai_epi32(sumY, kFractionBits), pitch));
  const __m256i mask = _mm256_set1_epi32(kFractionMask);
  return {_mm256_add_epi32(from.offset, _mm256_add_epi32(stride.offset, carries)), _mm256_and_si256(sumX, mask),
          _mm256_and_si256(sumY, mask)};
}

// Blends the two bytes at each offset by a pair of 16-bit weights. Unlike a gather, reads nothing beyond the taps.
[[gnu::always_inline]] inline __m256i BlendAcross(const uint8_t* row, const int32_t* offsets, __m256i weights) {
  const auto pair = [&](int lane) {
    int16_t bytes;
    __builtin_memcpy(&bytes, row + offsets[lane], sizeof bytes);
    return bytes;
  };
  const __m128i pairs = _mm_setr_epi16(pair(0), pair(1), pair(2), pair(3), pair(4), pair(5), pair(6), pair(7));
  return _mm256_madd_epi16(_mm256_cvtepu8_epi16(pairs), weights);
}

[[gnu::always_inline]] inline void SampleEight(const InteriorRun& run, const Positions& at, uint8_t* destination) {
  const __m256i phaseX = _mm256_srli_epi32(at.fractionX, kFractionBits - kWeightBits);
  const __m256i phaseY = _mm256_srli_epi32(at.fractionY, kFractionBits - kWeightBits);
  const __m256i weights =
      _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(kFullWeight), phaseX), _mm256_slli_epi32(phaseX, 16));
  alignas(32) int32_t offsets[kAvx2WarpLanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at.offset);
  const __m256i top = BlendAcross(run.source, offsets, weights);
  const __m256i bottom = BlendAcross(run.source + run.pitch, offsets, weights);
  const __m256i sum =
      _mm256_add_epi32(_mm256_slli_epi32(top, kWeightBits), _mm256_mullo_epi32(_mm256_sub_epi32(bottom, top), phaseY));
  const __m256i half = _mm256_set1_epi32(1 << (2 * kWeightBits - 1));
  const __m256i pixels = _mm256_srli_epi32(_mm256_add_epi32(sum, half), 2 * kWeightBits);
  const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(pixels), _mm256_extracti128_si256(pixels, 1));
  _mm_storeu_si64(destination, _mm_packus_epi16(words, words));
}

}  // namespace

void WarpBilinearAvx2(const InteriorRun& run) {
  const InteriorRun local = run;  // byte stores could alias the caller's copy
  const Positions stride = StrideOf(local);
  const __m256i pitch = _mm256_set1_epi32(static_cast<int32_t>(local.pitch));
  const int64_t lastGroup = local.count - kAvx2WarpLanes;
  Positions at = PositionsFrom(local, 0);
  for (int64_t x = 0; x < lastGroup; x += kAvx2WarpLanes) {
    SampleEight(local, at, local.destination + x);
    at = Advance(at, stride, pitch);
  }
  // The last group ends with the run, and may repeat pixels of the one before.
  SampleEight(local, PositionsFrom(local, lastGroup), local.destination + lastGroup);
}

}  // namespace kov::host
