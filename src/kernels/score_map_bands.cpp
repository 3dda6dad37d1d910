/*
 * Turns a band of rows, or a list of runs, into MapRow views and hands them either to a RowScorer
 * built from a RowMethod or to plain per-position code. The exported functions differ in the
 * kernels, in the width of the window sums and in whether rows may be pruned. The window sums must
 * be ready before a call, since they are only read here. Bands write into the block's own map,
 * runs into a separate one. Pruning reads the row above, so the rows of a band are scored from top
 * to bottom.
 */
#include "kernels/score_map_bands.h"

#include <algorithm>

#include "kernels/plain_score.h"
#include "kernels/row_scorer.h"

namespace kov::pat {
namespace {

// Gathers the pointers for map row y. Image, sums and map share the same y, because the score at
// (x, y) belongs to the window whose top left pixel is image pixel (x, y).
template <typename Sum>
MapRow<Sum> RowOf(Evaluation evaluation, const ScoreMapBandBlock& block, Share rows, int64_t y) {
  // Row y - 1 of a band's first row lies in another band or outside the map, so `above` stays null
  // there. With rows {8, 4}, row 8 is scored in full and rows 9 to 11 may be pruned.
  const bool pruned = evaluation == Evaluation::kPruned && y > rows.first;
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
void ScoreVectorBand(const RowMethod<Sum>& method, Evaluation evaluation, const ScoreMapBandBlock& block, Share rows) {
  RowScorer<Sum> scorer(method, block.map.width);
  // The order matters for pruning: row y reads the finished scores of row y - 1.
  for (int64_t y = rows.first; y < rows.first + rows.count; ++y) scorer.Score(RowOf<Sum>(evaluation, block, rows, y));
}

// The run widened to whole groups of kMapRowGroup positions, so that no member reads sums beyond the map's row; a
// group that would end past the row ends with it and begins before it, as the members' own last group does.
MapRun WidenedRun(const MapRun& run, int64_t width) {
  // Were the group 16 and the width 40, a run from 18 to 35 would get end 40 (48 cut to the width)
  // and first 16; the length 24 rounds up to 32, so the run starts at 8. In a row shorter than its
  // groups the start is held at 0.
  const int64_t end = std::min(RoundUp(run.end, kMapRowGroup), width);
  const int64_t first = run.first / kMapRowGroup * kMapRowGroup;
  return {run.y, std::max<int64_t>(end - RoundUp(end - first, kMapRowGroup), 0), end};
}

template <typename Sum>
void ScoreVectorRuns(const RowMethod<Sum>& method, const ScoreMapBandBlock& block, std::span<const MapRun> runs,
                     const ScoreMap& into) {
  RowScorer<Sum> scorer(method, block.map.width);
  for (const MapRun& given : runs) {
    const MapRun run = WidenedRun(given, block.map.width);
    MapRow<Sum> row = RowOf<Sum>(Evaluation::kFull, block, {run.y, 1}, run.y);
    // RowOf points at the block's own map, which must stay as it is here; only its width is used.
    row.scores = into.Row(run.y);
    scorer.ScoreRun(row, run.first, run.end);
  }
}

uint16_t PlainScore(const MapRow<uint64_t>& row, int64_t x) {
  const uint64_t s12 = PlainCrossSum(row.image + x, row.imagePitch, row.model);
  // The clamp works on a signed value, so that a negative quotient becomes 0 instead of wrapping
  // in the conversion to uint16_t.
  return std::clamp(Truncate<int32_t>(ScoreQuotient(row.s1[x], row.s2[x], s12, row.constants)), 0, kPerfectScore);
}

// Reads the window sums as uint64_t whatever the model's size, so they must have been stored at
// that width.
void ScorePlainBand(Evaluation evaluation, const ScoreMapBandBlock& block, Share rows) {
  for (int64_t y = rows.first; y < rows.first + rows.count; ++y) {
    const MapRow<uint64_t> row = RowOf<uint64_t>(evaluation, block, rows, y);
    for (int64_t x = 0; x < block.map.width; ++x) {
      // The current row is passed on while it is being filled, so x has to run upwards. A skipped
      // position saves its whole cross sum.
      const bool skipped = row.above != nullptr && FollowsZero(row.scores, row.above, x);
      row.scores[x] = skipped ? kPrunedScore : PlainScore(row, x);
    }
  }
}

void ScorePlainRuns(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into) {
  for (const MapRun& run : runs) {
    const MapRow<uint64_t> row = RowOf<uint64_t>(Evaluation::kFull, block, {run.y, 1}, run.y);
    for (int64_t x = run.first; x < run.end; ++x) into.At(x, run.y) = PlainScore(row, x);
  }
}

RowMethod<uint64_t> WideAvx2() {
  return {kAvx2RowKernels.crossSums, kAvx2RowKernels.score64InDouble, PruneGroups::kSixteensThenFours};
}

RowMethod<uint32_t> NarrowAvx2() {
  return {kAvx2RowKernels.crossSums, kAvx2RowKernels.score32InFloat, PruneGroups::kSixteensThenFours};
}

// Unlike the AVX2 pair, the two SSE methods prune in different groupings, so the grouping has to
// be chosen together with the sum width.
RowMethod<uint64_t> WideSse() {
  return {kSse2RowKernels.crossSums, kSse2RowKernels.score64InDouble, PruneGroups::kFoursInsideRow};
}

RowMethod<uint32_t> NarrowSse() {
  return {kSse2RowKernels.crossSums, kSse2RowKernels.score32InFloat, PruneGroups::kFours};
}

}  // namespace

void ScoreMapRunsWideAvx2(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into) {
  ScoreVectorRuns(WideAvx2(), block, runs, into);
}
void ScoreMapRunsNarrowAvx2(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into) {
  ScoreVectorRuns(NarrowAvx2(), block, runs, into);
}
void ScoreMapRunsWideSse(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into) {
  ScoreVectorRuns(WideSse(), block, runs, into);
}
void ScoreMapRunsNarrowSse(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into) {
  ScoreVectorRuns(NarrowSse(), block, runs, into);
}
void ScoreMapRunsC(const ScoreMapBandBlock& block, std::span<const MapRun> runs, const ScoreMap& into) {
  ScorePlainRuns(block, runs, into);
}

void ScoreMapBandWidePrunedAvx2(const ScoreMapBandBlock& block, Share rows) {
  ScoreVectorBand(WideAvx2(), Evaluation::kPruned, block, rows);
}
void ScoreMapBandWideAvx2(const ScoreMapBandBlock& block, Share rows) {
  ScoreVectorBand(WideAvx2(), Evaluation::kFull, block, rows);
}
void ScoreMapBandNarrowPrunedAvx2(const ScoreMapBandBlock& block, Share rows) {
  ScoreVectorBand(NarrowAvx2(), Evaluation::kPruned, block, rows);
}
void ScoreMapBandNarrowAvx2(const ScoreMapBandBlock& block, Share rows) {
  ScoreVectorBand(NarrowAvx2(), Evaluation::kFull, block, rows);
}
void ScoreMapBandWidePrunedSse(const ScoreMapBandBlock& block, Share rows) {
  ScoreVectorBand(WideSse(), Evaluation::kPruned, block, rows);
}
void ScoreMapBandWideSse(const ScoreMapBandBlock& block, Share rows) {
  ScoreVectorBand(WideSse(), Evaluation::kFull, block, rows);
}
void ScoreMapBandNarrowPrunedSse(const ScoreMapBandBlock& block, Share rows) {
  ScoreVectorBand(NarrowSse(), Evaluation::kPruned, block, rows);
}
void ScoreMapBandNarrowSse(const ScoreMapBandBlock& block, Share rows) {
  ScoreVectorBand(NarrowSse(), Evaluation::kFull, block, rows);
}
void ScoreMapBandPrunedC(const ScoreMapBandBlock& block, Share rows) {
  ScorePlainBand(Evaluation::kPruned, block, rows);
}
void ScoreMapBandC(const ScoreMapBandBlock& block, Share rows) { ScorePlainBand(Evaluation::kFull, block, rows); }

}  // namespace kov::pat
