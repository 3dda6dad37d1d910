// One level of a model's pyramid: its pixels, which of them count, and the sums that every correlation needs.
#pragma once

#include <cstdint>

#include "kernels/status.h"
#include "kernels/views.h"
#include "kernels/work_image.h"

namespace kov::pat {

// The two values of a care mask.
inline constexpr uint8_t kCare = 255;
inline constexpr uint8_t kDontCare = 0;

inline constexpr int64_t kBitsPerPixel = 8;

// How the next coarser level was made from a level.
enum class ReductionKind : int64_t {
  kNone = 0,      // there is no coarser level
  kOldFile = 2,   // read from an older model file
  kBinomial = 3,  // 3 x 3 binomial, centred on the pixels of even row and column
};

struct LevelRecord {
  int64_t width = 0;
  int64_t height = 0;
  // The size of the pattern itself, of which the margins are a share. A rotated model's image is larger than that.
  int64_t extentX = 0;
  int64_t extentY = 0;
  int64_t bitsPerPixel = kBitsPerPixel;

  WorkImage image;
  WorkImage careMask;  // not allocated while every pixel counts
  // The same two in 16 bits, with rows padded by zeros as kModelRowGroup says.
  WorkImage wideImage;
  WorkImage wideCareMask;

  ReductionKind reductionKind = ReductionKind::kNone;

  // Written by ComputeLevelSums: over all pixels, and (ending in 2) over those of even row and column.
  int64_t validCount = 0;
  int64_t dontCareCount = 0;
  double pixelCount1 = 0;
  double sum1 = 0;
  double sumSq1 = 0;
  int64_t validCount2 = 0;
  int64_t dontCareCount2 = 0;
  double pixelCount2 = 0;
  double sum2 = 0;
  double sumSq2 = 0;
  double k1 = 0;  // (N * sumSq - sum^2) / kPerfectScore
  double k2 = 0;

  bool HasCareMask() const { return careMask.IsAllocated(); }
  MutableImageView Pixels() { return image.As<uint8_t>(); }
  ImageView Pixels() const { return image.As<const uint8_t>(); }
  // A view without data when there is no mask.
  MutableImageView CareMask() { return HasCareMask() ? careMask.As<uint8_t>() : MutableImageView{}; }
  ImageView CareMask() const { return HasCareMask() ? careMask.As<const uint8_t>() : ImageView{}; }

  // What the kernels read of the level. It holds until a buffer of the level is replaced.
  ModelView AsModelView() const;
};

// Releases all buffers of the level and gives it a black image. kEmptySize for a side below 1, or kNoMemory.
Status AllocLevelImage(LevelRecord& level, int64_t width, int64_t height);
// Gives the level a care mask if it has none, and marks every pixel as used.
Status AllocLevelAux(LevelRecord& level);
// Marks every pixel as used, if the level has a care mask.
void FillCareMasks(LevelRecord& level);
// Builds those 16-bit copies that do not exist yet. kNoMemory also for a level without an image.
Status BuildLevelWide(LevelRecord& level);
void FreeLevelWide(LevelRecord& level);
// Replaces the 16-bit copies, after the image or the mask was written.
Status RebuildLevelWide(LevelRecord& level);
// Releases the image and the care mask.
void FreeLevelImages(LevelRecord& level);

// Fills in the counts and sums. A pixel is used unless the care mask holds kDontCare for it.
void ComputeLevelSums(LevelRecord& level);
// Releases a care mask in which ComputeLevelSums found no don't-care pixel.
void DropUnusedCareMask(LevelRecord& level);

// The smallest rectangle of the level that holds every pixel that is used; an empty one at (0, 0) when none is.
// Reads the care mask only from each side inward, up to the first pixel used.
PixelRect CaredArea(const LevelRecord& level);

// Stretches the pixels of an 8-bit work image over 0 to 63. Those of a flat image are divided by four.
void NormalizeWorkImage(WorkImage& image);

}  // namespace kov::pat
