/*
 * Fills a score map by computing, for each position still unscored, a normalised correlation of
 * the model with the pixels under it. A scan picks the row loop that matches the width of the
 * window sums, and runs it either on the caller's thread or in bands of rows. The map itself tells
 * what is left to do, so it has to be marked as not scored before the first scan, and later scans
 * skip what earlier ones filled in. Skipped elements are not compared with `best`, so a caller
 * that scans in several steps has to carry `best` along.
 */
#include "engine/search/position_scorer.h"

#include <algorithm>

#include "host/host_api.h"
#include "kernels/task_context.h"

namespace kov::pat {
namespace {

constexpr int64_t kMinRowsToSplit = 4;

// With zeros everywhere in a 4 by 4 part, (0, 0) prunes (1, 0), (0, 1) and (1, 1), and the scan
// goes on at (2, 0), so only 4 of the 16 positions are scored. Pruned elements prune nothing
// themselves.
void PruneAfter(const ScoreMap& map, const PixelRect& part, int64_t x, int64_t y) {
  const auto prune = [&](int64_t column, int64_t row) {
    // The row needs no lower check, as it is `y` or `y + 1`. Staying inside `part` also keeps a
    // worker from writing into the rows of another band.
    const bool isInside = column >= part.x && column < part.x + part.width && row < part.y + part.height;
    if (isInside && ScoreAt(map, column, row) == kNotScored) map.At(column, row) = kPrunedScore;
  };
  prune(x + 1, y);
  prune(x - 1, y + 1);
  prune(x, y + 1);
  prune(x + 1, y + 1);
}

bool IsWorthSplitting(const PositionScorer& scorer, const ScoreMap& map) {
  // Model pixels times positions: a 32 by 32 model on a 10 by 10 map counts as 102400.
  const double work = static_cast<double>(scorer.ModelArea()) * static_cast<double>(map.width * map.height);
  return map.height >= kMinRowsToSplit && work > static_cast<double>(HostMpPeakScanThreshold2.load());
}

// One parallel scan, which its workers share.
struct BandScan {
  const PositionScorer& scorer;
  const ScoreMap& map;
  const PixelRect& part;
  Evaluation evaluation;
  int64_t workers;
  // One slot per worker. As each worker writes only its slot and the rows of its band, the scan
  // needs no lock.
  DynArray<MapPeak>& bestOfBand;

  PixelRect Band(Share rows) const { return {part.x, part.y + rows.first, part.width, rows.count}; }
};

using BandWorker = void (*)(const BandScan& scan, int64_t worker);

// Scans the worker's band of rows of a box, the last band taking the rows that the others leave.
void BoxScanWorker(const BandScan& scan, int64_t worker) {
  const PixelRect band = scan.Band(ShareWithLongLast(scan.part.height, scan.workers, worker));
  ScanBoxPositions(scan.scorer, scan.map, band, scan.evaluation, scan.bestOfBand[worker]);
}

// Scans the worker's rows of a peak's neighbourhood: as many as the first worker takes, the last one the rest.
void PeakScanWorker(const BandScan& scan, int64_t worker) {
  const PixelRect band = scan.Band(ShareInRoundedUpBlocks(scan.part.height, scan.workers, worker));
  ScanPeakRows(scan.scorer, scan.map, band, scan.bestOfBand[worker]);
}

// Runs `worker` on one band each of as many workers as can start, up to one per row, and keeps the first best of the
// bands in their order, so that the split changes no result. Without a second worker the caller's thread scans it all
// as one band.
void ScanInBands(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                 MapPeak& best, BandWorker worker) {
  TaskContext task;
  const int64_t started = task.TryStartThreads(part.height);
  const int64_t workers = started < 2 ? 1 : started;
  // The slots start at kNotScored, so a band that scores nothing cannot win below.
  DynArray<MapPeak> bestOfBand(workers, MapPeak{});
  const BandScan scan = {scorer, map, part, evaluation, workers, bestOfBand};
  if (workers == 1) {
    worker(scan, 0);
  } else {
    task.RunAll([&](int64_t index) { worker(scan, index); });
  }
  for (const MapPeak& peak : bestOfBand) {
    // Strictly greater, so the upper band wins a tie: of 500, 700 and 700 the second is kept. An
    // equal `best` from an earlier scan stays too.
    if (peak.score > best.score) best = peak;
  }
}

template <typename Sum>
void EvaluateRows(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                  MapPeak& best) {
  for (int64_t y = part.y; y < part.y + part.height; ++y) {
    for (int64_t x = part.x; x < part.x + part.width; ++x) {
      if (ScoreAt(map, x, y) != kNotScored) continue;
      const RawScore score = scorer.Score<Sum>(x, y);
      map.At(x, y) = score;
      // A default MapPeak holds kNotScored, which is below 0, so even a score of 0 replaces it.
      if (score > best.score) best = {x, y, score};
      if (score == 0 && evaluation == Evaluation::kPruned) PruneAfter(map, part, x, y);
    }
  }
}

}  // namespace

RawScore ScoreFromSums(const PositionSums& sums, const ModelConstants& model, int16_t scoreSignMode) {
  const auto s1 = static_cast<double>(sums.s1);
  const double numerator = model.pixelCount * static_cast<double>(sums.s12) - model.sum * s1;
  // This has to come before the squaring below, which loses the sign and would let an inverted
  // pattern score like a match.
  if (scoreSignMode == kNotSet && numerator <= 0) return 0;

  const double denominator = (model.pixelCount * static_cast<double>(sums.s2) - s1 * s1) * model.k;
  // A window of equal pixels has no variance: four pixels of 5 give 4 * 100 - 20 * 20 = 0. The
  // test avoids dividing by that. Adding 0.5 makes the truncation round to nearest.
  const double rounded = denominator > 0 ? numerator * numerator / denominator + 0.5 : 0;
  const auto magnitude = Truncate<RawScore>(std::min<double>(rounded, kPerfectScore));
  if (scoreSignMode == kNotSet || scoreSignMode == K_SIGN_IGNORED) return magnitude;
  // The sign of the numerator picks the half of the range, so a magnitude of 0 lands in the
  // middle. The sum is halved before it is narrowed to 16 bits.
  return static_cast<RawScore>((numerator >= 0 ? kPerfectScore + magnitude : kPerfectScore - magnitude) / 2);
}

// The kernel must agree with `windowSums`: a preset kernel without them would work with S1 and S2
// of 0. It is selected from `model_` and `step_`, so those members have to stay declared before
// `kernel_`. `windowSums` and `kept` are held as pointers and must outlive the scorer.
PositionScorer::PositionScorer(const ImageView& area, const LevelRecord& model, const LevelPlan& plan,
                               ProcessingPathFlags flags, const WindowSums* windowSums, const KeptSums* kept)
    : area_(area),
      model_(model.AsModelView()),
      step_(plan.params.stepX),
      scoreSignMode_(plan.scoreSignMode),
      flags_(flags),
      windowSums_(windowSums),
      kernel_(SelectModelSumKernel(windowSums != nullptr ? WindowSumsSource::kPreset : WindowSumsSource::kKernel,
                                   model_, step_, flags)),
      kept_(kept) {}

void MarkNotScored(const ScoreMap& map) {
  // Stored as 65535, which ScoreAt turns back into -1.
  for (int64_t y = 0; y < map.height; ++y) std::fill_n(map.Row(y), map.width, static_cast<uint16_t>(kNotScored));
}

void EvaluateBoxRows32(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                       MapPeak& best) {
  EvaluateRows<uint32_t>(scorer, map, part, evaluation, best);
}

void EvaluateBoxRows64(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                       MapPeak& best) {
  EvaluateRows<uint64_t>(scorer, map, part, evaluation, best);
}

void EvaluateNeighbourRows32(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best) {
  EvaluateRows<uint32_t>(scorer, map, part, Evaluation::kFull, best);
}

void EvaluateNeighbourRows64(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best) {
  EvaluateRows<uint64_t>(scorer, map, part, Evaluation::kFull, best);
}

// The width is chosen once per scan, not per position. A scorer without window sums takes the
// 64-bit loop, where the type only carries zeros that its kernel ignores.
void ScanBoxPositions(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                      MapPeak& best) {
  (scorer.HasNarrowSums() ? EvaluateBoxRows32 : EvaluateBoxRows64)(scorer, map, part, evaluation, best);
}

void ScanPeakRows(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best) {
  (scorer.HasNarrowSums() ? EvaluateNeighbourRows32 : EvaluateNeighbourRows64)(scorer, map, part, best);
}

void ScanBoxPositionsParallel(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part,
                              Evaluation evaluation, MapPeak& best) {
  ScanInBands(scorer, map, part, evaluation, best, BoxScanWorker);
}

void ScanPeakRowsParallel(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best) {
  ScanInBands(scorer, map, part, Evaluation::kFull, best, PeakScanWorker);
}

// Choosing the parallel scan is only a request: if fewer than two workers start, the same rows are
// scanned as one band.
void ScanWholeBox(const PositionScorer& scorer, const ScoreMap& map, Evaluation evaluation, MapPeak& best) {
  const auto scan = IsWorthSplitting(scorer, map) ? ScanBoxPositionsParallel : ScanBoxPositions;
  scan(scorer, map, {0, 0, map.width, map.height}, evaluation, best);
}

}  // namespace kov::pat
