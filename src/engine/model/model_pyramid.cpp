/*
 * Builds the coarser levels of a model by repeated 3 x 3 binomial reduction and keeps their masks,
 * 16-bit copies and sums in step. BuildModelPyramidLevels drives it: it refreshes the wide copies
 * of level 0, then either adds levels with images or carries masks upward, and last computes the
 * sums. Each level is made from the next finer one, so the work runs from fine to coarse.
 */
#include "engine/model/model_pyramid.h"

#include <algorithm>

namespace kov::pat {
namespace {

// The weights of the 3 x 3 binomial, 1 2 1 in both directions, add up to this.
constexpr int kTotalWeight = 16;
// A reduced pixel counts when at least this much of its weight lies on pixels that count.
constexpr int kMinCareWeight = 13;

// The binomial sum of value(column, row) round (2x, 2y). The first row and column stand in for those before them.
template <typename Value>
int BinomialSum(int64_t x, int64_t y, const Value& value) {
  // Only the near side needs a clamp. A coarser side is half the finer one, rounded down, so 2x +
  // 1 stays inside: 7 columns give 3, and x = 2 reads up to column 5.
  const int64_t left = std::max<int64_t>(2 * x - 1, 0);
  const int64_t above = std::max<int64_t>(2 * y - 1, 0);
  const auto rowSum = [&](int64_t row) { return value(left, row) + 2 * value(2 * x, row) + value(2 * x + 1, row); };
  return rowSum(above) + 2 * rowSum(2 * y) + rowSum(2 * y + 1);
}

void ReduceImage(const ImageView& finer, const MutableImageView& coarser) {
  const auto pixel = [finer](int64_t x, int64_t y) -> int { return finer.At(x, y); };
  for (int64_t y = 0; y < coarser.height; ++y) {
    for (int64_t x = 0; x < coarser.width; ++x) {
      // Half the total weight is added to round to nearest. The largest sum, 16 * 255 + 8 = 4088,
      // still gives 255.
      coarser.At(x, y) = static_cast<uint8_t>((BinomialSum(x, y, pixel) + kTotalWeight / 2) / kTotalWeight);
    }
  }
}

// Don't-care pixels must not bleed into the coarser level, so each pixel that counts is averaged again without them.
void ReduceMaskedImage(const LevelRecord& finer, LevelRecord& coarser) {
  const ImageView finerPixels = finer.Pixels();
  const ImageView finerMask = finer.CareMask();
  const auto care = [finerMask](int64_t x, int64_t y) -> int { return finerMask.At(x, y); };
  // Mask values have all bits set or none, so the AND yields the pixel itself or 0.
  const auto caredPixel = [&](int64_t x, int64_t y) -> int { return finerPixels.At(x, y) & finerMask.At(x, y); };
  const MutableImageView pixels = coarser.Pixels();
  const MutableImageView mask = coarser.CareMask();
  for (int64_t y = 0; y < coarser.height; ++y) {
    for (int64_t x = 0; x < coarser.width; ++x) {
      const int weight = BinomialSum(x, y, care) / kCare;
      // Away from the border, the centre weighs 4, a side neighbour 2 and a corner 1. Losing the
      // centre leaves 12 and drops the pixel; losing one side neighbour and one corner leaves 13
      // and keeps it.
      if (weight >= kMinCareWeight) {
        pixels.At(x, y) = static_cast<uint8_t>((BinomialSum(x, y, caredPixel) + weight / 2) / weight);
      } else {
        // The pixel value stays as it was; only the mask changes, which must hold kCare everywhere
        // beforehand.
        mask.At(x, y) = kDontCare;
      }
    }
  }
}

Status BuildLevelImages(ModelPyramid& pyramid) {
  while (CanAddLevel(pyramid)) {
    if (Failed(AddLevel(pyramid))) return Status::kNoMemory;
    LevelRecord& level = pyramid.levels[pyramid.levelCount - 1];
    ReduceImage(pyramid.levels[pyramid.levelCount - 2].Pixels(), level.Pixels());
    if (Failed(BuildLevelWide(level))) return Status::kNoMemory;
  }
  return Status::kOk;
}

Status PropagateCareMasks(ModelPyramid& pyramid, int first) {
  for (int index = std::max(first, 1); index < pyramid.levelCount; ++index) {
    const LevelRecord& finer = pyramid.levels[index - 1];
    LevelRecord& level = pyramid.levels[index];
    if (Failed(AllocLevelAux(level))) return Status::kNoMemory;
    // Only the first pass can meet a finer level without a mask, since every pass gives its own
    // level one.
    if (!finer.HasCareMask()) continue;
    ReduceMaskedImage(finer, level);
    if (Failed(RebuildLevelWide(level))) return Status::kNoMemory;
  }
  return Status::kOk;
}

}  // namespace

ModelPyramid::ModelPyramid() : levelParams(kMinLevelSlots), levels(kMinLevelSlots) {}

void InitModelLevels(ModelPyramid& pyramid) {
  const int64_t shorterSide = std::min(pyramid.levels[0].width, pyramid.levels[0].height);
  // Finds the first shift that brings the shorter side below kMinTopLevelSide, but no less than 8.
  // A side of 2000 is 7 after 8 halvings and 3 after 9, so it gets 9 slots, levels 0 to 8.
  int slots = ModelPyramid::kMinLevelSlots;
  while ((shorterSide >> slots) >= kMinTopLevelSide) ++slots;
  pyramid.levelParams.SetCount(slots);
  pyramid.levels.SetCount(slots);
}

void InitLevelParams(ModelPyramid& pyramid, int from) {
  for (int64_t index = from; index < pyramid.levelParams.Count(); ++index) pyramid.levelParams[index].SetNotSet();
}

void InitLevelDefaults(ModelPyramid& pyramid, int from) {
  for (int index = from; index < pyramid.levelCount; ++index) {
    LevelParams& params = pyramid.levelParams[index];
    params.leadingWords = {1, 1};
    params.stepX = params.stepY = 1;
    // An even size takes the pixel before the centre: both 7 and 8 give 3.
    params.referenceX = CentrePixel(pyramid.levels[index].width);
    params.referenceY = CentrePixel(pyramid.levels[index].height);
    params.pruned = params.finerLastLevel = 0;
    params.acceptance = params.certainty = params.minScoreKept = kNotSet;
  }
}

bool CanAddLevel(const ModelPyramid& pyramid) {
  // Needs at least one built level, or the index would be -1.
  const LevelRecord& coarsest = pyramid.levels[pyramid.levelCount - 1];
  return pyramid.levelCount < pyramid.levels.Count() && CanBeHalved(coarsest.width, coarsest.height);
}

Status AddLevel(ModelPyramid& pyramid) {
  LevelRecord& finer = pyramid.levels[pyramid.levelCount - 1];
  LevelRecord& level = pyramid.levels[pyramid.levelCount];
  // An odd last row or column has no counterpart in the coarser level. On failure levelCount is
  // unchanged, so the slot still describes no level.
  if (Failed(AllocLevelImage(level, finer.width / 2, finer.height / 2))) return Status::kNoMemory;
  level.extentX = finer.extentX / 2;
  level.extentY = finer.extentY / 2;
  finer.reductionKind = ReductionKind::kBinomial;
  ++pyramid.levelCount;
  return Status::kOk;
}

Status BuildModelPyramidLevels(ModelPyramid& pyramid, PyramidBuild what, int first) {
  if (Failed(RebuildLevelWide(pyramid.levels[0]))) return Status::kNoMemory;
  // The status is held back so that the levels already counted get their sums even after a
  // failure.
  const Status status = what == PyramidBuild::kImages ? BuildLevelImages(pyramid) : PropagateCareMasks(pyramid, first);
  for (int index = first; index < pyramid.levelCount; ++index) {
    ComputeLevelSums(pyramid.levels[index]);
    // Relies on the don't-care count just computed, so the order matters.
    DropUnusedCareMask(pyramid.levels[index]);
  }
  return status;
}

}  // namespace kov::pat
