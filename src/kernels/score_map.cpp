/*
 * Computes the score map of a model over an image with one of five members, which differ in
 * instruction set and width of sums. Drive runs a given member: it checks that the member can run,
 * gets the window sums ready and has ScoreBands score the rows, on the workers if the map is large
 * enough. ComputeScoreMap tries members from fastest to plain until one accepts the job.
 * RescoreScoreMapRuns later scores single runs again from the window sums left in the job, so it
 * has to arrive at the same member.
 */
#include "kernels/score_map.h"

#include <emmintrin.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <limits>

#include "kernels/fill_region.h"
#include "kernels/floating_point_bracket.h"
#include "kernels/score_map_bands.h"
#include "kernels/task_context.h"

namespace kov::pat {
namespace {

// How the rows of a map go to the workers. Pruned maps depend on it.
struct Banding {
  int64_t minRowsPerBand;
  // If fewer threads than this start, the whole map is scored as one band on the caller's thread.
  int64_t minThreads;
  Share (*share)(int64_t rows, int64_t bands, int64_t band);
};

constexpr Banding kLongLastBand{.minRowsPerBand = 1, .minThreads = 2, .share = ShareWithLongLast};
constexpr Banding kEvenBands{.minRowsPerBand = 3, .minThreads = 1, .share = ShareEvenly};

struct Member {
  ScoreMapBandFn fullBand;
  ScoreMapBandFn prunedBand;
  ScoreMapRunsFn runs;
  WindowSumsFn windowSums;
  // Must be the size of the elements that windowSums writes and the band functions read, as
  // buffers are allocated and compared by it.
  int64_t sumBytes;
  // A function, so that the table can be constexpr while the host's value is read anew for each
  // map.
  double (*threshold)();
  Banding banding;
  bool usesVectors = true;
  int64_t minImageWidth = 0;
  int64_t minMapWidth = 0;
};

constexpr int64_t kMinVectorModelWidth = 4;

// Serves the two SSE2 members as well as the plain one.
double ReadThresholdScoreMapC() { return static_cast<double>(HostMpScoreMapThresholdSse2); }
double ReadThresholdScoreMapAvx2Narrow() { return HostMpScoreMapThresholdAvx2Narrow; }
double ReadThresholdScoreMapAvx2Wide() { return HostMpScoreMapThresholdAvx2Wide; }

constexpr Member kWideAvx2{.fullBand = ScoreMapBandWideAvx2,
                           .prunedBand = ScoreMapBandWidePrunedAvx2,
                           .runs = ScoreMapRunsWideAvx2,
                           .windowSums = WindowSums64Avx2,
                           .sumBytes = sizeof(uint64_t),
                           .threshold = ReadThresholdScoreMapAvx2Wide,
                           .banding = kEvenBands,
                           .minImageWidth = 8};
constexpr Member kNarrowAvx2{.fullBand = ScoreMapBandNarrowAvx2,
                             .prunedBand = ScoreMapBandNarrowPrunedAvx2,
                             .runs = ScoreMapRunsNarrowAvx2,
                             .windowSums = WindowSums32Avx2,
                             .sumBytes = sizeof(uint32_t),
                             .threshold = ReadThresholdScoreMapAvx2Narrow,
                             .banding = kEvenBands,
                             .minImageWidth = 8};
constexpr Member kWideSse{.fullBand = ScoreMapBandWideSse,
                          .prunedBand = ScoreMapBandWidePrunedSse,
                          .runs = ScoreMapRunsWideSse,
                          .windowSums = WindowSums64Sse,
                          .sumBytes = sizeof(uint64_t),
                          .threshold = ReadThresholdScoreMapC,
                          .banding = kLongLastBand,
                          .minMapWidth = 4};
constexpr Member kNarrowSse{.fullBand = ScoreMapBandNarrowSse,
                            .prunedBand = ScoreMapBandNarrowPrunedSse,
                            .runs = ScoreMapRunsNarrowSse,
                            .windowSums = WindowSums32Sse,
                            .sumBytes = sizeof(uint32_t),
                            .threshold = ReadThresholdScoreMapC,
                            .banding = kLongLastBand};
constexpr Member kPlain{.fullBand = ScoreMapBandC,
                        .prunedBand = ScoreMapBandPrunedC,
                        .runs = ScoreMapRunsC,
                        .windowSums = WindowSums64C,
                        .sumBytes = sizeof(uint64_t),
                        .threshold = ReadThresholdScoreMapC,
                        .banding = kLongLastBand,
                        .usesVectors = false};

// The vector members score a flat window as 0 only if a quotient that is too large converts to INT32_MIN.
bool ConversionPassesSelfTest() {
  static const bool passed = [] {
    // Volatile, or the compiler does the conversion itself, and saturates.
    volatile float largest = std::numeric_limits<float>::max();
    // SSE2 answers an out-of-range conversion with INT32_MIN, where a saturating one would give
    // INT32_MAX.
    return _mm_cvtsi128_si32(_mm_cvttps_epi32(_mm_set1_ps(largest))) == INT32_MIN;
  }();
  return passed;
}

bool CanRun(const Member& member, const ScoreMapJob& job, const ScoreMap& map) {
  // The plain member has no limits and skips the self-test. A model 30 wide on an image 32 wide
  // leaves 3 positions per row, which rules out the wide SSE2 member (at least 4) but not the
  // narrow one.
  return !member.usesVectors || (ConversionPassesSelfTest() && job.model.pixels.width >= kMinVectorModelWidth &&
                                 job.image.width >= member.minImageWidth && map.width >= member.minMapWidth);
}

bool HasRoom(const WindowSums& sums, const ScoreMap& map, int64_t sumBytes) {
  const auto fits = [&](const WorkImage& image) {
    // Asks only whether the buffers are big enough: maps allocated for 8-byte elements pass for a
    // member with 4-byte sums. What they hold at present is told by ElementSize, which callers
    // compare separately.
    return image.IsAllocated() && image.AllocatedElementSize() >= sumBytes && image.Width() >= map.width &&
           image.Height() >= map.height;
  };
  return fits(sums.sums) && fits(sums.squares);
}

// The caller's sums where they can hold the member's, else the temporaries; null when there is no memory for those.
const WindowSums* PrepareSums(const Member& member, const ScoreMapJob& job, const ScoreMap& map,
                              WindowSums& temporaries, Status& status) {
  WindowSums* sums = job.sums;
  if (sums == nullptr || !HasRoom(*sums, map, member.sumBytes)) {
    sums = &temporaries;
    AllocWorkImage(sums->sums, map.width, map.height, member.sumBytes * CHAR_BIT, status);
    AllocWorkImage(sums->squares, map.width, map.height, member.sumBytes * CHAR_BIT, status);
    if (Failed(status)) return nullptr;
  } else if (!job.recompute && sums->sums.ElementSize() == member.sumBytes &&
             sums->squares.ElementSize() == member.sumBytes) {
    // Reuse needs both a caller who says the sums are current and elements of exactly this
    // member's size. Sums of 8 bytes left by a wide member are computed again for a narrow one.
    return sums;
  }
  // With the caller's buffers, this leaves the sums in the job, where RescoreScoreMapRuns looks
  // for them.
  member.windowSums(job.image, job.model.pixels.width, job.model.pixels.height, *sums);
  return sums;
}

// Workers round to nearest with the floating-point exceptions masked, as the driver's bracket makes the caller's
// thread do, so their bands need no bracket.
void ScoreBands(const Member& member, Evaluation evaluation, const ScoreMapBandBlock& block) {
  const ScoreMapBandFn scoreBand = evaluation == Evaluation::kPruned ? member.prunedBand : member.fullBand;
  const int64_t rows = block.map.height;
  if (ScoreMapWork(block.map, block.model) > member.threshold()) {
    TaskContext task;
    // Ten rows at a minimum of 3 per band allow at most 10 / 3 = 3 bands, however many workers
    // there are. The number of threads that did start decides how the rows are shared out.
    const int64_t bands = task.TryStartThreads(std::min(rows / member.banding.minRowsPerBand, task.WorkerCount()));
    if (bands >= member.banding.minThreads) {
      task.RunAll([&](int64_t band) { scoreBand(block, member.banding.share(rows, bands, band)); });
      return;
    }
  }
  // Takes small maps, and large ones for which too few threads started.
  scoreBand(block, {0, rows});
}

bool Drive(const Member& member, Evaluation evaluation, const ScoreMapJob& job, Status& status) {
  if (Failed(status)) return false;
  // Comes before CanRun, whose self-test makes an out-of-range conversion on purpose; with the
  // invalid-operation exception unmasked, that would trap.
  const FloatingPointBracket bracket;
  const ScoreMap map = PositionsOf(job);
  if (!CanRun(member, job, map)) return false;
  // An image smaller than the model has no positions: widths of 5 and 8 give 5 - 8 + 1 = -2.
  // Returning true marks the job as done, so no further member is tried.
  if (map.width < 1 || map.height < 1) return true;
  // Kernels write whole groups, so each row needs padding up to a multiple of 4: a map 10 wide
  // needs a pitch of at least 12.
  assert(job.model.wide.data != nullptr && map.pitch >= RoundUp(map.width, kMapRowGroup));

  // Declared here because the pointer from PrepareSums may refer to it until the bands are done.
  WindowSums temporaries;
  if (const WindowSums* sums = PrepareSums(member, job, map, temporaries, status)) {
    ScoreBands(member, evaluation, {job.image, job.model, *sums, map});
  } else {
    // The status carries the failure. The result is still true, which keeps ComputeScoreMap from
    // trying the next member.
    FillRegion16(map, 0, FillMethod::kSse);
  }
  return true;
}

// The member that ComputeScoreMap runs for these flags.
const Member* ChooseMember(const ScoreMapJob& job, ProcessingPathFlags flags, const ScoreMap& map) {
  // Has to follow the order and the conditions of ComputeScoreMap. Another member would differ in
  // arithmetic and perhaps in the size of the sums, and rescored positions would no longer match
  // the map.
  const bool wide = UsesWideSums(job.model, flags);
  if (Allows(flags, ProcessingPathFlags::kAvx2) && CanRun(wide ? kWideAvx2 : kNarrowAvx2, job, map)) {
    return wide ? &kWideAvx2 : &kNarrowAvx2;
  }
  if (Allows(flags, ProcessingPathFlags::kSse) && CanRun(wide ? kWideSse : kNarrowSse, job, map)) {
    return wide ? &kWideSse : &kNarrowSse;
  }
  return &kPlain;
}

}  // namespace

bool RescoreScoreMapRuns(const ScoreMapJob& job, ProcessingPathFlags flags, std::span<const MapRun> runs,
                         const ScoreMap& into) {
  const ScoreMap map = PositionsOf(job);
  const Member& member = *ChooseMember(job, flags, map);
  // The exact size is tested besides the room, because 8-byte sums must not be read as 4-byte
  // ones. The recompute flag is not consulted: the caller answers for the sums belonging to this
  // image and model.
  if (job.sums == nullptr || !HasRoom(*job.sums, map, member.sumBytes) ||
      job.sums->sums.ElementSize() != member.sumBytes || job.sums->squares.ElementSize() != member.sumBytes) {
    return false;
  }
  const FloatingPointBracket bracket;
  member.runs({job.image, job.model, *job.sums, map}, runs, into);
  return true;
}

// This driver and the nine after it each tie one member to one way of evaluation; the checks and
// the work are in Drive.
bool ComputeScoreMapWidePrunedAvx2(const ScoreMapJob& job, Status& status) {
  return Drive(kWideAvx2, Evaluation::kPruned, job, status);
}
bool ComputeScoreMapWideAvx2(const ScoreMapJob& job, Status& status) {
  return Drive(kWideAvx2, Evaluation::kFull, job, status);
}
bool ComputeScoreMapNarrowPrunedAvx2(const ScoreMapJob& job, Status& status) {
  return Drive(kNarrowAvx2, Evaluation::kPruned, job, status);
}
bool ComputeScoreMapNarrowAvx2(const ScoreMapJob& job, Status& status) {
  return Drive(kNarrowAvx2, Evaluation::kFull, job, status);
}
bool ComputeScoreMapWidePrunedSse(const ScoreMapJob& job, Status& status) {
  return Drive(kWideSse, Evaluation::kPruned, job, status);
}
bool ComputeScoreMapWideSse(const ScoreMapJob& job, Status& status) {
  return Drive(kWideSse, Evaluation::kFull, job, status);
}
bool ComputeScoreMapNarrowPrunedSse(const ScoreMapJob& job, Status& status) {
  return Drive(kNarrowSse, Evaluation::kPruned, job, status);
}
bool ComputeScoreMapNarrowSse(const ScoreMapJob& job, Status& status) {
  return Drive(kNarrowSse, Evaluation::kFull, job, status);
}
bool ComputeScoreMapPrunedC(const ScoreMapJob& job, Status& status) {
  return Drive(kPlain, Evaluation::kPruned, job, status);
}
bool ComputeScoreMapC(const ScoreMapJob& job, Status& status) { return Drive(kPlain, Evaluation::kFull, job, status); }

void ComputeScoreMap(const ScoreMapJob& job, ProcessingPathFlags flags, Evaluation evaluation, Status& status) {
  const bool wide = UsesWideSums(job.model, flags);
  // True means that the job is finished, which includes an empty map and a lack of memory. False
  // lets the next path try.
  const auto ran = [&](ProcessingPathFlags path, const Member& member) {
    return Allows(flags, path) && Drive(member, evaluation, job, status);
  };
  if (ran(ProcessingPathFlags::kAvx2, wide ? kWideAvx2 : kNarrowAvx2)) return;
  if (ran(ProcessingPathFlags::kSse, wide ? kWideSse : kNarrowSse)) return;
  // The result can be dropped: without size limits, the plain member refuses only a status that
  // has already failed, and then nothing is to be written.
  Drive(kPlain, evaluation, job, status);
}

}  // namespace kov::pat
