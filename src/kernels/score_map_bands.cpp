#include "kernels/score_map_bands.h"

#include <algorithm>

#include "kernels/plain_score.h"
#include "kernels/row_scorer.h"

namespace kov::pat {
namespace {

template <typename Sum>
MapRow<Sum> RowOf(const ScoreMapBandBlock& block, Share rows, int64_t y) {
  const bool pruned = block.evaluation == Evaluation::kPruned && y > rows.first;
  return {.image = block.image.Row(y),
          .imagePitch = block.image.pitch,
          .model = block.model.wide,
          .constants = block.model.step1,
          .s1 = block.sums.sums.As<Sum>().Row(y),
          .s2 = block.sums.squares.As<Sum>().Row(y),
          .scores = block.map.Row(y),
          .above = pruned ? block.map.Row(y - 1) : nullptr};
}

template <typename Sum>
void ScoreVectorBand(const RowMethod<Sum>& method, const ScoreMapBandBlock& block, Share rows) {
  RowScorer<Sum> scorer(method, block.map.width);
  for (int64_t y = rows.first; y < rows.first + rows.count; ++y) scorer.Score(RowOf<Sum>(block, rows, y));
}

uint16_t PlainScore(const MapRow<uint64_t>& row, int64_t x) {
  const uint64_t s12 = PlainCrossSum(row.image + x, row.imagePitch, row.model);
  return std::clamp(Truncate<int32_t>(ScoreQuotient(row.s1[x], row.s2[x], s12, row.constants)), 0, kPerfectScore);
}

}  // namespace

void ScoreMapBandWideAvx2(const ScoreMapBandBlock& block, Share rows) {
  const RowKernels& avx2 = kAvx2RowKernels;
  ScoreVectorBand<uint64_t>({avx2.crossSums, avx2.score64InDouble, PruneGroups::kSixteensThenFours}, block, rows);
}

void ScoreMapBandNarrowAvx2(const ScoreMapBandBlock& block, Share rows) {
  const RowKernels& avx2 = kAvx2RowKernels;
  ScoreVectorBand<uint32_t>({avx2.crossSums, avx2.score32InFloat, PruneGroups::kSixteensThenFours}, block, rows);
}

void ScoreMapBandWideSse(const ScoreMapBandBlock& block, Share rows) {
  const RowKernels& sse = kSse2RowKernels;
  ScoreVectorBand<uint64_t>({sse.crossSums, sse.score64InDouble, PruneGroups::kFoursInsideRow}, block, rows);
}

void ScoreMapBandNarrowSse(const ScoreMapBandBlock& block, Share rows) {
  const RowKernels& sse = kSse2RowKernels;
  ScoreVectorBand<uint32_t>({sse.crossSums, sse.score32InFloat, PruneGroups::kFours}, block, rows);
}

void ScoreMapBandC(const ScoreMapBandBlock& block, Share rows) {
  for (int64_t y = rows.first; y < rows.first + rows.count; ++y) {
    const MapRow<uint64_t> row = RowOf<uint64_t>(block, rows, y);
    for (int64_t x = 0; x < block.map.width; ++x) {
      const bool skipped = row.above != nullptr && FollowsZero(row.scores, row.above, x);
      row.scores[x] = skipped ? kPrunedScore : PlainScore(row, x);
    }
  }
}

}  // namespace kov::pat
