// Compiled for AVX2: keep to raw pointers and internal linkage.
#include "host/images/grey_avx2.h"

#include <immintrin.h>

#include <cstring>

namespace kov::host {
namespace {

constexpr int kLanes = 4;
constexpr int kBytesPerPixel = 3;
constexpr int64_t kLoadBytes = 16;
constexpr char kNone = -1;  // a shuffle's index that gives zero

// Picks the band at `at` of each of four pixels into the low byte of a 32-bit lane.
__m128i BandOfFourPixels(int at) {
  const auto byte = [](int index) { return static_cast<char>(index); };
  return _mm_setr_epi8(byte(at), kNone, kNone, kNone, byte(at + 3), kNone, kNone, kNone, byte(at + 6), kNone, kNone,
                       kNone, byte(at + 9), kNone, kNone, kNone);
}

}  // namespace

int64_t GreyOfColoursAvx2(const uint8_t* colours, int64_t width, uint8_t* grey, const double* weights, int redAt,
                          int blueAt) {
  const __m128i red = BandOfFourPixels(redAt);
  const __m128i green = BandOfFourPixels(1);
  const __m128i blue = BandOfFourPixels(blueAt);
  const __m128i lowBytes =
      _mm_setr_epi8(0, 4, 8, 12, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone);
  const __m256d redWeight = _mm256_set1_pd(weights[0]);
  const __m256d greenWeight = _mm256_set1_pd(weights[1]);
  const __m256d blueWeight = _mm256_set1_pd(weights[2]);
  const __m256d half = _mm256_set1_pd(0.5);
  const auto doubles = [](__m128i bytes, __m128i band) { return _mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, band)); };
  int64_t x = 0;
  // Each load takes 16 bytes for the 12 of four pixels; the last ones stop short of the row's end.
  for (; kBytesPerPixel * x + kLoadBytes <= kBytesPerPixel * width; x += kLanes) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + kBytesPerPixel * x));
    const __m256d sum =
        _mm256_add_pd(_mm256_mul_pd(doubles(bytes, red), redWeight), _mm256_mul_pd(doubles(bytes, green), greenWeight));
    const __m256d value = _mm256_add_pd(_mm256_add_pd(sum, _mm256_mul_pd(doubles(bytes, blue), blueWeight)), half);
    const int32_t four = _mm_cvtsi128_si32(_mm_shuffle_epi8(_mm256_cvttpd_epi32(value), lowBytes));
    std::memcpy(grey + x, &four, sizeof four);
  }
  return x;
}

}  // namespace kov::host
