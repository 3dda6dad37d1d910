// The plain views on which the kernels work. A view owns nothing.
//
// Files compiled for a wider instruction set include this header, so its functions are always inlined: the linker
// must never find a copy of them there.
#pragma once

#include <cstdint>
#include <type_traits>

namespace kov::pat {

// The score of a perfect match. Scores are kPerfectScore * r^2, and 0 where r is not positive.
inline constexpr int32_t kPerfectScore = 30000;
inline constexpr double kInversePerfectScore = 1.0 / kPerfectScore;

// What pruned evaluation stores at a position that it skipped. It is not 0, so that a skip causes no further skips.
inline constexpr uint16_t kPrunedScore = 1;

// The most pixels whose products sum to less than 2^32: floor(2^32 / 255^2).
inline constexpr int64_t kMaxPixelsFor32BitSums = 66051;

// Score-map and cross-sum kernels may read this many bytes past the last pixel of an image row. What they find there
// never reaches a result. All other kernels read nothing but the pixels of their views.
inline constexpr int64_t kImageReadSlack = 16;

// Every buffer that the module allocates has this many initialised bytes after its last row.
inline constexpr int64_t kBufferPadding = 64;

// Rows of the 16-bit copy of a model are padded with zeros to a multiple of this many elements.
inline constexpr int64_t kModelRowGroup = 8;

// The pitch of a score map is at least its width rounded up to this many elements; kernels may write that padding.
inline constexpr int64_t kMapRowGroup = 4;

// A rectangle of elements.
template <typename T>
struct View {
  T* data = nullptr;
  int64_t width = 0;
  int64_t height = 0;
  int64_t pitch = 0;  // in elements

  [[gnu::always_inline]] T* Row(int64_t y) const { return data + y * pitch; }
  [[gnu::always_inline]] T& At(int64_t x, int64_t y) const { return data[y * pitch + x]; }

  // The rectangle of the given size whose first element is (x, y).
  [[gnu::always_inline]] View Window(int64_t x, int64_t y, int64_t columns, int64_t rows) const {
    return {data + y * pitch + x, columns, rows, pitch};
  }

  template <typename Const>
  requires(std::is_same_v<Const, const T> && !std::is_const_v<T>) [[gnu::always_inline]] operator View<Const>() const {
    return {data, width, height, pitch};
  }
};

using ImageView = View<const uint8_t>;
using MutableImageView = View<uint8_t>;

// Element (x, y) is the score of the model placed with its top-left pixel on image pixel (x, y).
using ScoreMap = View<uint16_t>;

// Positions first to end - 1 of row y of a map.
struct MapRun {
  int64_t y = 0;
  int64_t first = 0;
  int64_t end = 0;
};

// What the score formula needs to know of a model's pixels:
//   score = (N * S12 - S1 * SM)^2 / ((N * S2 - S1^2) * K)
// with S1, S2 and S12 the sums of the image pixels, of their squares and of their products with the model's.
struct ModelConstants {
  double pixelCount = 0;  // N
  double sum = 0;         // SM
  double k = 0;           // K = (N * sum of squares - SM^2) * kInversePerfectScore
};

// One level of a model. The three views have the same size.
struct ModelView {
  ImageView pixels;
  ImageView careMask;          // 255 = use, 0 = don't care; no data without a mask
  View<const uint16_t> wide;   // the pixels in 16 bits, rows padded as kModelRowGroup says; no data until built
  int64_t dontCareCount = 0;   // among all pixels
  int64_t dontCareCount2 = 0;  // among the pixels of even row and column
  ModelConstants step1;        // over all pixels that are cared for
  ModelConstants step2;        // over those of even row and column

  [[gnu::always_inline]] bool NeedsWideSums() const {
    return pixels.width * pixels.height - dontCareCount > kMaxPixelsFor32BitSums;
  }
};

// Whether a score map is computed at every position, or skips positions next to scores of 0.
enum class Evaluation { kFull, kPruned };

}  // namespace kov::pat
