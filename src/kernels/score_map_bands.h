// The band functions behind the drivers of score_map.h. Each scores some rows of a map whose window sums are ready.
#pragma once

#include <span>

#include "kernels/task_context.h"
#include "kernels/views.h"
#include "kernels/window_sums.h"

namespace kov::pat {

// Shared by all bands of one map, and only read.
struct ScoreMapBandBlock {
  ImageView image;
  const ModelView& model;
  const WindowSums& sums;
  ScoreMap map;  // of exactly the size to be written
};

// The first row of a band is scored in full; later rows are pruned by the rows of the same band only.
using ScoreMapBandFn = void (*)(const ScoreMapBandBlock& block, Share rows);

// Scores runs of positions of a block's map in full, each into the same place of `into`. The vector members widen a
// run to whole groups of kMapRowGroup positions within its row.
using ScoreMapRunsFn = void (*)(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into);

void ScoreMapRunsWideAvx2(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into);
void ScoreMapRunsNarrowAvx2(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into);
void ScoreMapRunsWideSse(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into);
void ScoreMapRunsNarrowSse(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into);
void ScoreMapRunsC(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into);

void ScoreMapBandWidePrunedAvx2(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandWideAvx2(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandNarrowPrunedAvx2(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandNarrowAvx2(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandWidePrunedSse(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandWideSse(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandNarrowPrunedSse(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandNarrowSse(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandPrunedC(const ScoreMapBandBlock& block, Share rows);
void ScoreMapBandC(const ScoreMapBandBlock& block, Share rows);

}  // namespace kov::pat
