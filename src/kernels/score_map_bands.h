// The band functions behind the drivers of score_map.h. Each scores some rows of a map whose window sums are ready.
#pragma once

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
