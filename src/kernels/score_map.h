// The score of one model without don't-care pixels at every position of an image.
#pragma once

#include <span>

#include "kernels/processor_info.h"
#include "kernels/status.h"
#include "kernels/views.h"
#include "kernels/window_sums.h"

namespace kov::pat {

struct ScoreMapJob {
  ImageView image;  // at least as large as the model; kImageReadSlack readable bytes follow its last pixel
  ModelView model;  // its 16-bit copy and its step-1 constants are read
  ScoreMap map;     // receives (image width - model width + 1) x (image height - model height + 1) scores

  // Null, or maps that are too small, make the driver use temporaries. Otherwise they hold the sums afterwards.
  WindowSums* sums = nullptr;
  // Whether `sums` is stale. Sums of another width than the member's are computed again in any case.
  bool recompute = true;
};

// The part of the job's map that receives scores.
inline ScoreMap PositionsOf(const ScoreMapJob& job) {
  return job.map.Window(0, 0, job.image.width - job.model.pixels.width + 1,
                        job.image.height - job.model.pixels.height + 1);
}

// The measure that the host's thresholds for splitting are given in: the number of pixel products.
inline double ScoreMapWork(const ScoreMap& map, const ModelView& model) {
  return static_cast<double>(map.width * map.height) * static_cast<double>(model.pixels.width * model.pixels.height);
}

// The drivers return false, and touch nothing, when they cannot run: the vector ones need a model at least 4 wide, and
// an image at least 8 wide (AVX2) or a map at least 4 wide (wide SSE2); none runs on a status that holds a failure
// already. When the temporaries cannot be had they set Status::kNoMemory, clear the map and return true. Large maps
// are split into bands of rows over the host's workers. Scores round to nearest, whatever the caller's rounding mode,
// so that they do not depend on the number of workers.
//
// The members differ in the last unit of a score, and in what pruning skips:
//
//   member       sums    arithmetic     quotient   limit   pruning stores kPrunedScore
//   wide AVX2    64-bit  double, fused  rounded    30000   in groups of 16, then of 4, below as many zeros
//   narrow AVX2  32-bit  float          rounded    30000   the same
//   wide SSE2    64-bit  double         rounded    32767   in groups of 4 below as many zeros
//   narrow SSE2  32-bit  float          truncated  30000   the same
//   plain        64-bit  double         truncated  30000   below a zero, and right of one
//
// The first row of a band is never pruned, so a pruned map also depends on the number of workers. The narrow members
// are for models of at most kMaxPixelsFor32BitSums pixels.
bool ComputeScoreMapWidePrunedAvx2(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapWideAvx2(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapNarrowPrunedAvx2(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapNarrowAvx2(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapWidePrunedSse(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapWideSse(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapNarrowPrunedSse(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapNarrowSse(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapPrunedC(const ScoreMapJob& job, Status& status);
bool ComputeScoreMapC(const ScoreMapJob& job, Status& status);

// Tries the AVX2 and the SSE2 driver as far as the flags allow, then the plain one, which runs unless the status holds
// a failure. The width of the sums is the one that UsesWideSums gives.
void ComputeScoreMap(const ScoreMapJob& job, ProcessingPathFlags flags, Evaluation evaluation, Status& status);

// Scores runs of positions of the job's map in full, each into the same place of `into`, a map of the same size: the
// scores that ComputeScoreMap with these flags gives them, from the window sums that it left in the job's sums. A run
// may be widened to a few positions more on either side, within its row. Returns false, and writes nothing, when the
// job holds no such sums.
bool RescoreScoreMapRuns(const ScoreMapJob& job, ProcessingPathFlags flags, std::span<const MapRun> runs,
                         const ScoreMap& into);

}  // namespace kov::pat
