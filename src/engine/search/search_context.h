// What the steps of one search share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/model/model_record.h"
#include "engine/search/find.h"
#include "engine/search/level_sums_cache.h"
#include "engine/search/search_plan.h"
#include "engine/search/target_cache.h"
#include "kernels/window_sums.h"
#include "kernels/work_image.h"

namespace kov::pat {

// The large buffers of a search. A result that keeps them makes the next search of a like image allocate none.
struct SearchWorkspace {
  TargetCache target;
  LevelSumsCache sums;
  WorkImage areaCopy;                // the pixels under a box that overhangs its level
  std::vector<WorkImage> scoreMaps;  // of the top level, one for each model scored at once
  WorkImage rescores;                // new scores of positions of the top level that pruning skipped
  WindowSums climbSums;              // those of a candidate's box that its climb scans whole
};

struct SearchContext {
  std::span<const ModelRecord* const> models;  // the plan is the first one's
  const SearchPlan& plan;
  const TargetPyramid& target;
  const FindOptions& options;
  SearchWorkspace& workspace;

  const ModelRecord& FirstModel() const { return *models.front(); }

  // A negative index, which a search of one model has, stands for the first model.
  const LevelRecord& ModelLevel(int64_t modelIndex, int level) const {
    return models[std::max<int64_t>(modelIndex, 0)]->pyramid->levels[level];
  }

  // The least distance of two peaks at a level.
  PixelSize Margins(const LevelRecord& level) const {
    return MarginFromPercent(FirstModel(), plan.extentsFromSize ? PixelSize{level.width, level.height}
                                                                : PixelSize{level.extentX, level.extentY});
  }
};

}  // namespace kov::pat
