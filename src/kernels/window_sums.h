// The sum of the pixels, and of their squares, under a model-sized window at every position of an image.
#pragma once

#include <cstdint>

#include "kernels/processor_info.h"
#include "kernels/status.h"
#include "kernels/views.h"
#include "kernels/work_image.h"

namespace kov::pat {

// Two maps of the same size, with one element per position. Their element size, 4 or 8, tells which width of unsigned
// sums they hold.
struct WindowSums {
  WorkImage sums;     // S1
  WorkImage squares;  // S2

  bool IsNarrow() const { return sums.ElementSize() == sizeof(uint32_t); }
  uint64_t SumAt(int64_t x, int64_t y) const { return Read(sums, x, y); }
  uint64_t SquaresAt(int64_t x, int64_t y) const { return Read(squares, x, y); }

  // The same, for maps known to hold `Sum`s.
  template <typename Sum>
  Sum SumAs(int64_t x, int64_t y) const {
    return sums.As<Sum>().At(x, y);
  }
  template <typename Sum>
  Sum SquaresAs(int64_t x, int64_t y) const {
    return squares.As<Sum>().At(x, y);
  }

 private:
  static uint64_t Read(const WorkImage& map, int64_t x, int64_t y) {
    return map.ElementSize() == sizeof(uint32_t) ? map.As<uint32_t>().At(x, y) : map.As<uint64_t>().At(x, y);
  }
};

// Allocates both maps with room for 64-bit sums and sets them to 32-bit sums, so that every member can fill them.
void AllocWindowSums(WindowSums& maps, int64_t width, int64_t height, Status& status);

using WindowSumsFn = void (*)(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps);

// Every member sets the maps to its own element size, for which they must have been allocated, and fills them as far
// as both the image and the maps reach. All serve any model width and give the same sums; the 32-bit ones are exact
// for windows of at most kMaxPixelsFor32BitSums pixels.
void WindowSums64Avx2(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps);
void WindowSums32Avx2(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps);
void WindowSums64Sse(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps);
void WindowSums32Sse(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps);
void WindowSums64C(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps);
void WindowSums32C(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps);

// Whether a search on these paths keeps its sums in 64 bits.
inline bool UsesWideSums(const ModelView& model, ProcessingPathFlags flags) {
  return flags == ProcessingPathFlags::kPlain || model.NeedsWideSums();
}

// Runs the fastest member that the flags allow, in the width that UsesWideSums gives.
void ComputeWindowSums(const ImageView& image, const ModelView& model, ProcessingPathFlags flags, WindowSums& maps);

}  // namespace kov::pat
