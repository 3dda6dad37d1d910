// A row is done in whole vectors, the last of which overlaps the one before it, so nothing outside it is touched.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kernels/simd/sse2_traits.h"
#include "kernels/views.h"

namespace kov::pat {
namespace {

// Two vectors of pixels side by side.
template <typename Isa>
struct DoubleVector {
  typename Isa::Vector left;
  typename Isa::Vector right;

  static DoubleVector Load(const uint8_t* pixels) { return {Isa::Load(pixels), Isa::Load(pixels + Isa::kBytes)}; }
};

// Four vectors of pixels shrink to one. A block's four pixels add up to at most 1020, so 16-bit
// lanes hold the sum without loss until it is quartered.
template <typename Isa>
[[gnu::always_inline]] inline typename Isa::Vector BlockMeans(DoubleVector<Isa> upper, DoubleVector<Isa> lower) {
  const auto means = [](auto a, auto b) {
    return Isa::RoundedQuarter(Isa::template Add<uint16_t>(Isa::SumBytePairs(a), Isa::SumBytePairs(b)));
  };
  return Isa::PackToBytes(means(upper.left, lower.left), means(upper.right, lower.right));
}

// Stores one vector of means at half + x, and returns it.
template <typename Isa>
[[gnu::always_inline]] inline typename Isa::Vector HalveVector(const uint8_t* source, int64_t pitch, uint8_t* half,
                                                               int64_t x) {
  const auto means =
      BlockMeans(DoubleVector<Isa>::Load(source + 2 * x), DoubleVector<Isa>::Load(source + pitch + 2 * x));
  Isa::Store(half + x, means);
  return means;
}

// Needs count >= Isa::kBytes, or the last step would begin before the row. With 32-byte vectors
// and count 40, the steps are at 0 and 8, so outputs 8 to 31 are done twice. A step must therefore
// give the same result when repeated, which rules out writing over its own source.
template <typename Isa, typename Step>
[[gnu::always_inline]] inline void ForEachVector(int64_t count, const Step& step) {
  const int64_t last = count - Isa::kBytes;
  for (int64_t x = 0; x < last; x += Isa::kBytes) step(x);
  step(last);
}

// Eight means at half + x, from sixteen pixels of each of the two rows.
inline void HalveEight(const uint8_t* source, int64_t pitch, uint8_t* half, int64_t x) {
  const auto means = [](Sse2::Vector upper, Sse2::Vector lower) {
    return Sse2::RoundedQuarter(Sse2::Add<uint16_t>(Sse2::SumBytePairs(upper), Sse2::SumBytePairs(lower)));
  };
  const Sse2::Vector eight = means(Sse2::Load(source + 2 * x), Sse2::Load(source + pitch + 2 * x));
  Sse2::StoreLow(half + x, Sse2::PackToBytes(eight, eight));
}

// Here count is in output pixels, and each of the two source rows supplies 2 * count. Too short a
// row moves down the chain of narrower sets until the scalar loop, which takes any count,
// including zero.
template <typename Isa>
void HalveRow(const uint8_t* source, int64_t pitch, uint8_t* half, int64_t count) {
  if constexpr (std::is_same_v<Isa, Sse2Low>) {
    if (count < Isa::kBytes) return HalveRow<Scalar>(source, pitch, half, count);
    ForEachVector<Isa>(count, [=](int64_t x) { HalveEight(source, pitch, half, x); });
  } else if constexpr (std::is_same_v<Isa, Scalar>) {
    for (int64_t x = 0; x < count; ++x) {
      const uint8_t* block = source + 2 * x;
      // Adding 2 rounds halves up as RoundedQuarter does: a block sum of 10 gives 3 on either
      // path, so the result does not depend on the vector width.
      half[x] = static_cast<uint8_t>((block[0] + block[1] + block[pitch] + block[pitch + 1] + 2) / 4);
    }
  } else if (count < Isa::kBytes) {
    HalveRow<typename Isa::Narrower>(source, pitch, half, count);
  } else {
    ForEachVector<Isa>(count, [=](int64_t x) { HalveVector<Isa>(source, pitch, half, x); });
  }
}

template <typename Isa>
void Decimate(const ImageView& source, const MutableImageView& half) {
  // An odd last row or column is dropped: a 7 x 5 source gives 3 x 2 means.
  for (int64_t y = 0; y < source.height / 2; ++y) {
    HalveRow<Isa>(source.Row(2 * y), source.pitch, half.Row(y), source.width / 2);
  }
}

// Four source rows give two half rows and, from the registers that hold those, one quarter row.
template <typename Isa>
void QuarterRow(ImageView source, MutableImageView half, uint8_t* quarter) {
  // Here x counts quarter pixels, so a step covers half pixels from 2 * x and source pixels from 4
  // * x.
  ForEachVector<Isa>(
      source.width / 4, [=](int64_t x) __attribute__((always_inline)) {
        const auto halve = [=](int64_t y) __attribute__((always_inline)) {
          return DoubleVector<Isa>{HalveVector<Isa>(source.Row(2 * y), source.pitch, half.Row(y), 2 * x),
                                   HalveVector<Isa>(source.Row(2 * y), source.pitch, half.Row(y), 2 * x + Isa::kBytes)};
        };
        const DoubleVector<Isa> upper = halve(0);
        // The means are taken from the rounded half pixels, which gives the same quarter row as
        // decimating the stored half image.
        Isa::Store(quarter + x, BlockMeans(upper, halve(1)));
      });
}

template <typename Isa>
void DecimateTwice(const ImageView& source, const MutableImageView& half, const MutableImageView& quarter) {
  const int64_t halfWidth = source.width / 2;
  const int64_t halfHeight = source.height / 2;
  // ForEachVector needs a full vector of quarter pixels. Narrower images take two passes, the
  // second reading what the first has just written.
  if (halfWidth / 2 < Isa::kBytes) {
    Decimate<Isa>(source, half);
    Decimate<Isa>({half.data, halfWidth, halfHeight, half.pitch}, quarter);
    return;
  }

  for (int64_t y = 0; y < halfHeight / 2; ++y) {
    const ImageView rows = source.Window(0, 4 * y, source.width, 4);
    const MutableImageView halfRows = half.Window(0, 2 * y, halfWidth, 2);
    QuarterRow<Isa>(rows, halfRows, quarter.Row(y));
    // The quarter row covers an even number of half pixels. With source width 134 the half width
    // is 67: columns 0 to 65 are done, and column 66 comes from source columns 132 and 133.
    if (halfWidth % 2 != 0)
      Decimate<Scalar>(rows.Window(2 * halfWidth - 2, 0, 2, 4), halfRows.Window(halfWidth - 1, 0, 1, 2));
  }
  // An odd last half row has no partner for a quarter row. A source height of 10 leaves half row
  // 4, made from source rows 8 and 9.
  if (halfHeight % 2 != 0)
    HalveRow<Isa>(source.Row(2 * halfHeight - 2), source.pitch, half.Row(halfHeight - 1), halfWidth);
}

}  // namespace
}  // namespace kov::pat
