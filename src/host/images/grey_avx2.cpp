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

// The weights in thousandths, which they are exactly: a colour's grey times 1000 is a whole number.
constexpr int kRedThousandths = 299;
constexpr int kGreenThousandths = 587;
constexpr int kBlueThousandths = 114;
constexpr int kThousand = 1000;
// n / 1000 is ((n >> 3) * kEighthsDivisor) >> kEighthsShift for every n below 2^18, so for every grey times 1000.
constexpr int kEighthsDivisor = 33555;
constexpr int kEighthsShift = 22;

char Byte(int index) { return static_cast<char>(index); }

// Picks the band at `at` of each of four pixels into the low byte of a 32-bit lane.
__m128i BandOfFourPixels(int at) {
  return _mm_setr_epi8(Byte(at), kNone, kNone, kNone, Byte(at + 3), kNone, kNone, kNone, Byte(at + 6), kNone, kNone,
                       kNone, Byte(at + 9), kNone, kNone, kNone);
}

// Picks two bands of each of four pixels into the two 16-bit halves of a 32-bit lane.
__m128i TwoBandsOfFourPixels(int low, int high) {
  return _mm_setr_epi8(Byte(low), kNone, Byte(high), kNone, Byte(low + 3), kNone, Byte(high + 3), kNone, Byte(low + 6),
                       kNone, Byte(high + 6), kNone, Byte(low + 9), kNone, Byte(high + 9), kNone);
}

__m256i BothLanes(__m128i shuffle) { return _mm256_broadcastsi128_si256(shuffle); }

// The greys of four pixels as the plain path computes them, in doubles; into the low bytes of the four lanes.
__m128i GreysOfDoubles(__m128i bytes, const double* weights, int redAt, int blueAt) {
  const auto doubles = [&](int at) { return _mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, BandOfFourPixels(at))); };
  const __m256d sum = _mm256_add_pd(_mm256_mul_pd(doubles(redAt), _mm256_set1_pd(weights[0])),
                                    _mm256_mul_pd(doubles(1), _mm256_set1_pd(weights[1])));
  const __m256d value = _mm256_add_pd(_mm256_add_pd(sum, _mm256_mul_pd(doubles(blueAt), _mm256_set1_pd(weights[2]))),
                                      _mm256_set1_pd(0.5));
  return _mm256_cvttpd_epi32(value);
}

}  // namespace

// Whole numbers give the rounded grey of every colour but those whose grey lies exactly halfway between two levels,
// which the sum of doubles may leave just below the half. Eight pixels that hold such a colour go the way of doubles.
int64_t GreyOfColoursAvx2(const uint8_t* colours, int64_t width, uint8_t* grey, const double* weights, int redAt,
                          int blueAt) {
  const __m256i redAndGreen = BothLanes(TwoBandsOfFourPixels(redAt, 1));
  const __m256i blue = BothLanes(BandOfFourPixels(blueAt));
  const __m256i redAndGreenWeights = _mm256_set1_epi32(kGreenThousandths << 16 | kRedThousandths);
  const __m256i blueWeight = _mm256_set1_epi32(kBlueThousandths);
  const __m256i half = _mm256_set1_epi32(kThousand / 2);
  const __m256i thousand = _mm256_set1_epi32(kThousand);
  const __m256i divisor = _mm256_set1_epi32(kEighthsDivisor);
  const __m128i lowBytes =
      _mm_setr_epi8(0, 4, 8, 12, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone);
  int64_t x = 0;
  // Each load takes 16 bytes for the 12 of four pixels; the last ones stop short of the row's end.
  for (; kBytesPerPixel * (x + kLanes) + kLoadBytes <= kBytesPerPixel * width; x += 2 * kLanes) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + kBytesPerPixel * x));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + kBytesPerPixel * (x + kLanes)));
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    const __m256i thousandths =
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(bytes, redAndGreen), redAndGreenWeights),
                         _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, blue), blueWeight));
    const __m256i rounded = _mm256_add_epi32(thousandths, half);
    const __m256i level = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(rounded, 3), divisor), kEighthsShift);
    const __m256i halfway = _mm256_cmpeq_epi32(_mm256_mullo_epi32(level, thousand), rounded);
    __m128i low = _mm256_castsi256_si128(level);
    __m128i high = _mm256_extracti128_si256(level, 1);
    if (_mm256_movemask_epi8(halfway) != 0) {
      low = GreysOfDoubles(first, weights, redAt, blueAt);
      high = GreysOfDoubles(second, weights, redAt, blueAt);
    }
    const int32_t firstFour = _mm_cvtsi128_si32(_mm_shuffle_epi8(low, lowBytes));
    const int32_t secondFour = _mm_cvtsi128_si32(_mm_shuffle_epi8(high, lowBytes));
    std::memcpy(grey + x, &firstFour, sizeof firstFour);
    std::memcpy(grey + x + kLanes, &secondFour, sizeof secondFour);
  }
  return x;
}

}  // namespace kov::host
