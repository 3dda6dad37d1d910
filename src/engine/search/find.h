// The search at a fixed orientation.
//
// One find takes this road, through the files of these names:
//
//   search_plan     the window, the levels, and the thresholds of each level
//   target_pyramid  the target, halved again and again
//   score_map       the score of every position at the top level (top_level joins this step and the next)
//   peaks           its best places, as candidates
//   descent         each candidate, carried down level by level (promotion) and climbing to its peak (climb)
//   occurrences     the best of them, written into the result
//
// A search only reads its models and its target. Any number may run at once, as long as each has its own results.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/model/image_transfer.h"
#include "engine/model/registry.h"
#include "engine/search/region_mapping.h"
#include "kernels/processor_info.h"
#include "kernels/status.h"
#include "kov/kov.h"

namespace kov::pat {

// Settings that hold for one search in place of the model's own fields of these names.
struct SearchOverrides {
  std::optional<PixelRect> window;  // the search region
  std::optional<int16_t> number;
  std::optional<float> acceptance;
  std::optional<int16_t> firstLevel;
  std::optional<int16_t> lastLevel;
  std::optional<int16_t> pruneMode;
  std::optional<double> angle;
  bool extentsFromSize = false;  // every level's extent counts as equal to its size
};

struct FindOptions {
  ProcessingPathFlags pathFlags = ProcessingPathFlags::kPlain;
  const RegionMapping* resultMapping = nullptr;  // all positions written into a result are mapped through it
  const RegionMapping* positionCheck = nullptr;  // peaks that it maps outside its image are dropped
  SearchOverrides overrides;
};

// For all of these, the target is an 8-bit image with one band. They fail with kNoSuchHandle, with kNoMemory, or with
// kInvalidParameter when all occurrences were asked for and the result, now full, cannot hold them.

// Searches models[i] into results[i], with the target cache of results[0]. The first failure ends the call. An empty
// search window leaves its result empty and turns that result's cache off.
Status FindModelsInImage(KovId target, std::span<const EngineHandle> models, std::span<const EngineHandle> results,
                         const FindOptions& options);

inline Status FindModelInImage(KovId target, EngineHandle model, EngineHandle result, const FindOptions& options) {
  return FindModelsInImage(target, {&model, 1}, {&result, 1}, options);
}

// Whether there is at least one model, and all have the same size and as many levels.
bool CanSearchTogether(std::span<const EngineHandle> models);

// Lets the models compete for one result, under the settings of the first; each occurrence tells its model's index.
// Refuses with kInvalidParameter, before touching the result, models that cannot be searched together.
Status FindMultipleModelsInImage(KovId target, std::span<const EngineHandle> models, EngineHandle result,
                                 const FindOptions& options);

// Builds the target pyramid that a search with these arguments needs into the cache of the result, which should be
// K_ON, and searches nothing.
Status PrepareTargetPyramid(KovId target, EngineHandle model, EngineHandle result, const FindOptions& options);

}  // namespace kov::pat
