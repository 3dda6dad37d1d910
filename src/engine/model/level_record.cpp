/*
 * Manages the buffers of one pyramid level and the figures taken from them. The 8-bit image comes
 * first, a care mask of the same size may be added, and both can have 16-bit copies; without a
 * mask, every pixel counts as used. Sums and wide copies reflect the pixels at the time they were
 * made. After a change of pixels or mask, ComputeLevelSums has to run again, and RebuildLevelWide
 * too where wide copies are in use.
 */
#include "engine/model/level_record.h"

#include <algorithm>
#include <span>

#include "host/api/numbers.h"

namespace kov::pat {
namespace {

bool IsUsed(uint8_t care) { return care != kDontCare; }

constexpr int64_t kWideBits = 16;
constexpr uint8_t kAllBitsSet = 0xFF;

Status Widen(const ImageView& source, WorkImage& wide) {
  Status status = Status::kOk;
  AllocWorkImage(wide, RoundUp(source.width, kModelRowGroup), source.height, kWideBits, status);
  if (Failed(status)) return status;
  const View<uint16_t> copy = wide.As<uint16_t>();
  for (int64_t y = 0; y < source.height; ++y) {
    // copy_n returns the end of the copied pixels, and the fill goes on from there to the end of
    // the row's pitch, so the padding holds zeros.
    std::fill(std::copy_n(source.Row(y), source.width, copy.Row(y)), copy.Row(y) + copy.pitch, 0);
  }
  return Status::kOk;
}

struct PixelSums {
  int64_t used = 0;
  int64_t unused = 0;
  uint64_t sum = 0;
  uint64_t squares = 0;
};

// A step of 2 visits the even columns of the even rows, so a 5 by 5 level gives 9 pixels.
template <int64_t kStep>
PixelSums SumPixels(const ImageView& pixels, const ImageView& mask) {
  PixelSums sums;
  for (int64_t y = 0; y < pixels.height; y += kStep) {
    const uint8_t* row = pixels.Row(y);
    const uint8_t* care = mask.data != nullptr ? mask.Row(y) : nullptr;
    for (int64_t x = 0; x < pixels.width; x += kStep) {
      const uint32_t used = care == nullptr || care[x] != kDontCare;
      // `used` is 0 or 1, so a don't-care pixel adds nothing to either sum, whatever its value.
      const uint32_t value = row[x] * used;
      sums.used += used;
      sums.unused += 1 - used;
      sums.sum += value;
      sums.squares += value * value;
    }
  }
  return sums;
}

// This is the squared count times the variance, scaled. Pixels 1 and 3 give 2 * 10 - 4 * 4 = 4
// before scaling, and a uniform pattern gives 0.
double ModelTerm(double count, double sum, double squares) {
  return (count * squares - sum * sum) * kInversePerfectScore;
}

}  // namespace

ModelView LevelRecord::AsModelView() const {
  View<const uint16_t> wide;
  // The wide rows are rounded up, so the window cuts them back to the level's own width.
  if (wideImage.IsAllocated()) wide = wideImage.As<const uint16_t>().Window(0, 0, width, height);
  return {Pixels(), CareMask(), wide, dontCareCount, dontCareCount2, {pixelCount1, sum1, k1}, {pixelCount2, sum2, k2}};
}

// The old buffers go before anything can fail, so after an error the level has no image, mask or
// wide copies.
Status AllocLevelImage(LevelRecord& level, int64_t width, int64_t height) {
  FreeLevelImages(level);
  FreeLevelWide(level);
  if (width < 1 || height < 1) return Status::kEmptySize;
  Status status = Status::kOk;
  AllocWorkImage(level.image, width, height, kBitsPerPixel, status);
  if (Failed(status)) return status;
  // CopyModelToImage relies on these zeros when unmarked pixels are to be cleared.
  level.image.FillBytes(0);
  level.width = width;
  level.height = height;
  return Status::kOk;
}

// A mask that exists is kept but reset, which loses its don't-care marks. If the allocation fails,
// FillCareMasks finds no mask and does nothing.
Status AllocLevelAux(LevelRecord& level) {
  Status status = Status::kOk;
  if (!level.HasCareMask()) AllocWorkImage(level.careMask, level.width, level.height, kBitsPerPixel, status);
  FillCareMasks(level);
  return status;
}

void FillCareMasks(LevelRecord& level) {
  if (!level.HasCareMask()) return;
  level.careMask.FillBytes(kCare);
  if (level.wideCareMask.IsAllocated()) level.wideCareMask.FillBytes(kAllBitsSet);
}

// Copies that exist are left as they are, even if the pixels have changed since; RebuildLevelWide
// is the one that refreshes them.
Status BuildLevelWide(LevelRecord& level) {
  if (!level.image.IsAllocated()) return Status::kNoMemory;
  if (!level.wideImage.IsAllocated() && Failed(Widen(level.Pixels(), level.wideImage))) return Status::kNoMemory;
  if (!level.HasCareMask() || level.wideCareMask.IsAllocated()) return Status::kOk;
  return Widen(level.CareMask(), level.wideCareMask);
}

void FreeLevelWide(LevelRecord& level) {
  FreeWorkImage(level.wideImage);
  FreeWorkImage(level.wideCareMask);
}

// The image's copy is written in place, so that a model in use cannot lose it for lack of memory.
Status RebuildLevelWide(LevelRecord& level) {
  // The level may have lost its care mask since, so the wide one is dropped, and BuildLevelWide
  // makes it anew only if there is still a mask.
  FreeWorkImage(level.wideCareMask);
  if (level.wideImage.IsAllocated() && Failed(Widen(level.Pixels(), level.wideImage))) return Status::kNoMemory;
  return BuildLevelWide(level);
}

// The wide copies stay; FreeLevelWide releases those.
void FreeLevelImages(LevelRecord& level) {
  FreeWorkImage(level.image);
  FreeWorkImage(level.careMask);
}

void ComputeLevelSums(LevelRecord& level) {
  const PixelSums all = SumPixels<1>(level.Pixels(), level.CareMask());
  level.validCount = all.used;
  level.dontCareCount = all.unused;
  level.pixelCount1 = static_cast<double>(all.used);
  level.sum1 = static_cast<double>(all.sum);
  level.sumSq1 = static_cast<double>(all.squares);
  level.k1 = ModelTerm(level.pixelCount1, level.sum1, level.sumSq1);

  // The same figures for every second pixel in both directions, kept apart from the full ones
  // because AsModelView hands out both sets.
  const PixelSums even = SumPixels<2>(level.Pixels(), level.CareMask());
  level.validCount2 = even.used;
  level.dontCareCount2 = even.unused;
  level.pixelCount2 = static_cast<double>(even.used);
  level.sum2 = static_cast<double>(even.sum);
  level.sumSq2 = static_cast<double>(even.squares);
  level.k2 = ModelTerm(level.pixelCount2, level.sum2, level.sumSq2);
}

PixelRect CaredArea(const LevelRecord& level) {
  if (!level.HasCareMask()) return {0, 0, level.width, level.height};
  const ImageView mask = level.CareMask();
  const auto isRowUsed = [&](int64_t y) { return std::ranges::any_of(std::span(mask.Row(y), mask.width), IsUsed); };
  const auto isColumnUsed = [&](int64_t x, int64_t top, int64_t bottom) {
    for (int64_t y = top; y <= bottom; ++y) {
      if (IsUsed(mask.At(x, y))) return true;
    }
    return false;
  };
  int64_t top = 0;
  while (top < mask.height && !isRowUsed(top)) ++top;
  // Past this point some pixel is used, so the three searches below are sure to stop and need no
  // bounds test. Used pixels at (2, 1) and (5, 3) give the corner (2, 1) and a size of 4 by 3.
  if (top == mask.height) return {};
  int64_t bottom = mask.height - 1;
  while (!isRowUsed(bottom)) --bottom;
  int64_t left = 0;
  while (!isColumnUsed(left, top, bottom)) ++left;
  int64_t right = mask.width - 1;
  while (!isColumnUsed(right, top, bottom)) --right;
  return {left, top, right - left + 1, bottom - top + 1};
}

// Goes by the stored count, so ComputeLevelSums must have run since the mask last changed; with an
// outdated 0, marks would be lost.
void DropUnusedCareMask(LevelRecord& level) {
  if (level.dontCareCount == 0) FreeWorkImage(level.careMask);
}

void NormalizeWorkImage(WorkImage& image) {
  constexpr int kBrightest = 63;
  const MutableImageView pixels = image.As<uint8_t>();
  int low = UINT8_MAX;
  int high = 0;
  for (int64_t y = 0; y < pixels.height; ++y) {
    // The results are dereferenced at once, so a row needs at least one pixel.
    const auto [rowLow, rowHigh] = std::minmax_element(pixels.Row(y), pixels.Row(y) + pixels.width);
    low = std::min<int>(low, *rowLow);
    high = std::max<int>(high, *rowHigh);
  }
  const int range = high - low;
  for (int64_t y = 0; y < pixels.height; ++y) {
    std::transform(pixels.Row(y), pixels.Row(y) + pixels.width, pixels.Row(y), [&](int value) {
      // Half the range is added to round to the nearest: with 50 to 150 in the image, 100 becomes
      // (50 * 63 + 50) / 100 = 32. A flat image has no range to divide by and is scaled by 4
      // instead, so 200 becomes 50.
      return static_cast<uint8_t>(range > 0 ? ((value - low) * kBrightest + range / 2) / range : value / 4);
    });
  }
}

}  // namespace kov::pat
