/*
 * Fills the two sum maps by sliding a model-sized window over the image, one row of positions at a
 * time. ComputeWindowSums picks a member by sum width and instruction set, and the member hands
 * its kernel table to SumWindows, which lays out the maps and has a WindowSlider write them.
 * AllocWindowSums must come first, since a wide member needs 8 bytes for each element.
 */
#include "kernels/window_sums.h"

#include <algorithm>
#include <climits>

#include "kernels/simd/sliding_sums_template.h"
#include "kernels/window_slider.h"

namespace kov::pat {

constinit const SlidingKernels<uint32_t> kPlainSliding32 = kSlidingKernels<Scalar, uint32_t>;
constinit const SlidingKernels<uint64_t> kPlainSliding64 = kSlidingKernels<Scalar, uint64_t>;

namespace {

template <typename Sum>
void SumWindows(const SlidingKernels<Sum>& kernels, ImageView image, int64_t modelWidth, int64_t modelHeight,
                WindowSums& maps) {
  // The element size is set before the views are taken, because it decides their pitch and As()
  // asserts that it matches.
  maps.sums.SetElementSize(sizeof(Sum));
  maps.squares.SetElementSize(sizeof(Sum));
  const View<Sum> sums = maps.sums.As<Sum>();
  const View<Sum> squares = maps.squares.As<Sum>();

  // Crops the image to what the maps can hold. Maps 10 wide and a model 4 wide use at most 13
  // columns, which give 13 - 4 + 1 = 10 positions.
  image.width = std::min(image.width, sums.width + modelWidth - 1);
  image.height = std::min(image.height, sums.height + modelHeight - 1);
  // The slider needs a window that fits. Empty maps also end here, because width 0 crops the image
  // to modelWidth - 1.
  if (image.width < modelWidth || image.height < modelHeight) return;

  WindowSlider<Sum> slider(kernels, image, modelWidth, modelHeight);
  for (int64_t y = 0; y < slider.Rows(); ++y) slider.NextRow(sums.Row(y), squares.Row(y));
}

WindowSumsFn FastestMember(bool wide, ProcessingPathFlags flags) {
  if (Allows(flags, ProcessingPathFlags::kAvx2)) return wide ? WindowSums64Avx2 : WindowSums32Avx2;
  if (Allows(flags, ProcessingPathFlags::kSse)) return wide ? WindowSums64Sse : WindowSums32Sse;
  return wide ? WindowSums64C : WindowSums32C;
}

}  // namespace

void AllocWindowSums(WindowSums& maps, int64_t width, int64_t height, Status& status) {
  for (WorkImage* map : {&maps.sums, &maps.squares}) {
    // If the first map fails, the second call sees the failed status and frees any storage the
    // second map still had.
    AllocWorkImage(*map, width, height, sizeof(uint64_t) * CHAR_BIT, status);
    if (!Failed(status)) map->SetElementSize(sizeof(uint32_t));
  }
}

void WindowSums64Avx2(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps) {
  SumWindows(kAvx2RowKernels.slide64, image, modelWidth, modelHeight, maps);
}

void WindowSums32Avx2(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps) {
  SumWindows(kAvx2RowKernels.slide32, image, modelWidth, modelHeight, maps);
}

void WindowSums64Sse(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps) {
  SumWindows(kSse2RowKernels.slide64, image, modelWidth, modelHeight, maps);
}

void WindowSums32Sse(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps) {
  SumWindows(kSse2RowKernels.slide32, image, modelWidth, modelHeight, maps);
}

void WindowSums64C(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps) {
  SumWindows(kPlainSliding64, image, modelWidth, modelHeight, maps);
}

void WindowSums32C(const ImageView& image, int64_t modelWidth, int64_t modelHeight, WindowSums& maps) {
  SumWindows(kPlainSliding32, image, modelWidth, modelHeight, maps);
}

void ComputeWindowSums(const ImageView& image, const ModelView& model, ProcessingPathFlags flags, WindowSums& maps) {
  FastestMember(UsesWideSums(model, flags), flags)(image, model.pixels.width, model.pixels.height, maps);
}

}  // namespace kov::pat
