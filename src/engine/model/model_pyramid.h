// A model at full size and at successively halved sizes.
#pragma once

#include <array>
#include <cstdint>

#include "engine/model/level_record.h"
#include "engine/model/search_settings.h"
#include "foundation/containers/dyn_array.h"
#include "kernels/status.h"

namespace kov::pat {

// The parameters of the search at one level. A search works on its own copy of them (search/search_plan.h), so those
// of a model change only when it is set up or preprocessed. A new record is in the not-set state.
struct LevelParams {
  std::array<int16_t, 2> leadingWords = {kNotSet, kNotSet};  // only stored in model files
  int16_t stepX = kNotSet;                                   // 1: every model pixel is used; 2: every second one
  int16_t stepY = kNotSet;
  int64_t referenceX = kNotSet;  // the level's centre pixel, whose place in the target is a candidate's position
  int64_t referenceY = kNotSet;
  uint8_t subPixel = 0;         // peaks are refined to a fraction of a pixel
  uint8_t localRefinement = 0;  // candidates climb to their peak; no whole score map is made
  uint8_t pruned = 0;           // the pattern is smooth enough to skip positions beside a score of 0
  uint8_t finerLastLevel = 0;   // it is smooth enough for a search to end here
  float acceptance = kNotSet;
  float certainty = kNotSet;
  float minScoreKept = kNotSet;
  int64_t peakAllowance = kNotSet;
  uint16_t finalLevel = 0;

  void SetNotSet() { *this = {}; }
};

// The pixel of a row or column that stands for its centre.
constexpr int64_t CentrePixel(int64_t size) { return (size - 1) / 2; }
// The centre itself, in the precision of a model's reference point.
constexpr float CentreCoordinate(int64_t size) { return static_cast<float>(size - 1) * 0.5F; }

// A level with a shorter side is too small to start a search at.
inline constexpr int64_t kMinTopLevelSide = 6;

struct ModelPyramid {
  static constexpr int kMinLevelSlots = 8;

  ModelPyramid();

  int16_t levelCount = 0;  // the levels built; level 0 has the model's full size
  // Both arrays have the same count, at least kMinLevelSlots. Entries from levelCount on describe no level.
  DynArray<LevelParams> levelParams;
  DynArray<LevelRecord> levels;
};

// Gives both arrays a slot for every level that the size of level 0 can yield, keeping their contents.
void InitModelLevels(ModelPyramid& pyramid);
// Puts the parameters of all slots from `from` on into the not-set state.
void InitLevelParams(ModelPyramid& pyramid, int from);
// Gives the built levels from `from` on their default parameters.
void InitLevelDefaults(ModelPyramid& pyramid, int from);

// Whether half of this size makes a level. A single pixel does not.
constexpr bool CanBeHalved(int64_t width, int64_t height) {
  return width >= 2 && height >= 2 && (width >= 4 || height >= 4);
}

// Whether there is a slot for another level, and the coarsest one is large enough to be halved.
bool CanAddLevel(const ModelPyramid& pyramid);
// Adds a black level of half the size of the coarsest one, for pixels on the grid of the binomial reduction.
Status AddLevel(ModelPyramid& pyramid);

enum class PyramidBuild {
  kImages,     // make each level's image from the level below
  kCareMasks,  // carry the don't-care pixels up through the levels that exist
};

// Builds the levels from `first` on (level 0 is the caller's), with their 16-bit copies and their sums. Images are made
// only for levels that do not exist yet. kNoMemory can leave the levels at odds with each other, but each stays safe to
// search.
Status BuildModelPyramidLevels(ModelPyramid& pyramid, PyramidBuild what, int first);

}  // namespace kov::pat
