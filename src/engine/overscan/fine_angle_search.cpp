/*
 * Refines one candidate by searching a small window with the sub-models of neighbouring fine
 * angles. SearchFineAngles tries three adjacent angles, serially or on several workers, walks on
 * from the better side and interpolates between the samples. samples_ has a slot for each fine
 * angle and is what the steps pass on to each other. The model's internal result serves the serial
 * searches, the first worker and the walk, so one object must not refine two candidates at once.
 */
#include "engine/overscan/fine_angle_search.h"

#include <algorithm>

#include "engine/objects/error_reports.h"
#include "engine/objects/result_values.h"
#include "kernels/task_context.h"

namespace kov::pat {
namespace {

// The positions tried round a candidate, in pixels: seven before it and six after.
constexpr int64_t kWindowReachBefore = 7;
constexpr int64_t kWindowReachAfter = 6;
// A fine score below this share of the best coarse one may stem from a wrong turn at a reduced level.
constexpr double kDoubtfulShare = 0.5;

// Uses the given result as scratch space and clears it first. A failed search and one without an
// occurrence look alike to the caller: both score 0 and are not marked as found.
FineSample FindSample(KovId image, EngineHandle model, EngineHandle resultHandle, const FindOptions& options) {
  ResultRecord& result = *ResultRecordOf(resultHandle);
  ResetSearchResult(result);
  const Status status = FindModelInImage(image, model, resultHandle, options);
  ReportEngineError(status);
  if (Failed(status) || result.foundCount < 1) return {.score = 0};
  const OccurrenceRecord& occurrence = result.occurrences[0];
  return {occurrence.score, true, {occurrence.x, occurrence.y}, SumsOf(result, 0)};
}

}  // namespace

FineAngleSearch::FineAngleSearch(const OverscanModel& model, CoarseOutcome coarse, ProcessingPathFlags pathFlags,
                                 bool keepsSums)
    : model_(model),
      coarse_(coarse),
      pathFlags_(pathFlags),
      keepsSums_(keepsSums),
      internalResult_(EngineHandleOf(model.GetInternalResult())) {
  ResultRecordOf(internalResult_)->keepSums = keepsSums;
}

std::optional<OverscanOccurrence> FineAngleSearch::SearchFineAngles(const FineAngleJob& job) {
  // Forgets the previous candidate and gives the vector its full size, so that workers can write
  // to separate elements without moving it.
  samples_.assign(model_.FineModels().size(), {});
  const FirstAngles first = ChooseFirstAngles(job.start);
  if (TaskContext task; task.TryStartThreads(kFirstAngleCount) >= 2) {
    SearchFineAnglesParallel(job, first, task);
  } else {
    SearchFineAnglesSerial(job, first);
  }

  // The front is the centre of the three angles. A neighbour replaces it if it was found and
  // scores at least as much.
  int64_t best = first.front();
  for (const int64_t index : first) {
    if (Outdoes(index, best)) best = index;
  }
  if (!samples_[best].found) return std::nullopt;
  // The difference is -1 or 1 and gives the direction of the walk. If the centre wins, both its
  // neighbours have been tried and no walk is needed.
  if (best != first.front()) best = WalkUphill(job, best, best - first.front());

  OverscanOccurrence occurrence = InterpolateFineAngle(samples_, model_.SettingsInForce().fine, model_.FineDrifts());
  // Score, position and angle are interpolated, but the sums are those of the angle actually
  // searched.
  occurrence.sums = samples_[best].sums;
  return occurrence;
}

// The order settles ties, which go to the later one.
FineAngleSearch::FirstAngles FineAngleSearch::ChooseFirstAngles(FineStart start) const {
  constexpr int64_t kQuarters = 4;
  const int64_t last = std::ssize(samples_) - 1;
  // Keeps a neighbour on both sides, which takes at least three fine angles. With 13 of them, last
  // is 12 and the centres are 3, 6 and 9.
  const int64_t centre = std::clamp<int64_t>(static_cast<int64_t>(start) * last / kQuarters, 1, last - 1);
  return {centre, centre - 1, centre + 1};
}

FindOptions FineAngleSearch::OptionsFor(const FineAngleJob& job) const {
  constexpr int64_t kSide = kWindowReachBefore + 1 + kWindowReachAfter;
  // The window is 14 pixels wide: a position of 100.8 is cut to 100 and covers 93 to 106.
  const PixelRect window = {Truncate(job.position.x) - kWindowReachBefore,
                            Truncate(job.position.y) - kWindowReachBefore, kSide, kSide};
  // Asks for a single occurrence and starts at the pyramid level where the coarse search ended.
  return {.pathFlags = pathFlags_,
          .positionCheck = job.positionCheck,
          .overrides = {.window = window, .number = 1, .firstLevel = coarse_.lastLevel, .pruneMode = K_OFF}};
}

void FineAngleSearch::SearchFineAnglesSerial(const FineAngleJob& job, const FirstAngles& angles) {
  for (const int64_t index : angles) samples_[index] = EvaluateFineAngle(job, index, internalResult_);
}

void FineAngleSearch::SearchFineAnglesParallel(const FineAngleJob& job, const FirstAngles& angles, TaskContext& task) {
  const int64_t workers = task.StartedCount();
  // Worker 0 uses the internal result, so one borrowed result fewer than workers is needed.
  const std::span<EngineRecordHolder> borrowers(workerResults_.data(), workers - 1);
  const EngineHandle firstModel = EngineHandleOf(model_.FineModels()[angles.front()].Id());
  // Builds the pyramid of the image once, before the workers start. It has to be complete before
  // it is lent, as the workers then share it.
  ReportEngineError(PrepareTargetPyramid(job.image, firstModel, internalResult_, OptionsFor(job)));
  for (EngineRecordHolder& result : borrowers) LendPyramid(result);

  task.RunAll([&](int64_t worker) { AngleSearchBandWorker(job, angles, worker, workers); });

  // Left alone with its memory, the internal result can build the next pyramid there.
  for (const EngineRecordHolder& result : borrowers) ClearTargetCacheFields(*ResultRecordOf(result.Id()));
}

void FineAngleSearch::LendPyramid(EngineRecordHolder& borrower) const {
  // The record is made for the first candidate that needs it and kept for later ones, while the
  // settings and the shared pyramid are renewed for each.
  if (!borrower) {
    EngineHandle handle = kNoEngineHandle;
    AllocResultRecord(1, handle);
    borrower.Reset(handle);
  }
  ResultRecord& result = *ResultRecordOf(borrower.Id());
  result.keepSums = keepsSums_;
  result.targetCacheMode = K_ON;
  ShareCachedTarget(*ResultRecordOf(internalResult_), result);
}

// Writes nothing but its own result and the samples of its share of the angles.
void FineAngleSearch::AngleSearchBandWorker(const FineAngleJob& job, const FirstAngles& angles, int64_t worker,
                                            int64_t workers) {
  const EngineHandle result = worker == 0 ? internalResult_ : workerResults_[worker - 1].Id();
  const Share share = ShareEvenly(kFirstAngleCount, workers, worker);
  for (const int64_t index : std::span(angles).subspan(share.first, share.count)) {
    samples_[index] = EvaluateFineAngle(job, index, result);
  }
}

// Returns the best angle at which it ends.
int64_t FineAngleSearch::WalkUphill(const FineAngleJob& job, int64_t best, int64_t direction) {
  // Stops at the end of the series or at the first angle that does worse. From a centre of 6 and a
  // best of 7 it tries 8, 9 and so on. The sample that ends the walk stays in samples_, where the
  // interpolation needs it as a neighbour of the peak.
  for (int64_t next = best + direction; next >= 0 && next < std::ssize(samples_); next += direction) {
    samples_[next] = EvaluateFineAngle(job, next, internalResult_);
    if (!Outdoes(next, best)) break;
    best = next;
  }
  return best;
}

bool FineAngleSearch::Outdoes(int64_t index, int64_t best) const {
  // Equal scores count as better, which carries the walk across a plateau. An angle without a find
  // cannot win, even against a score of 0.
  return samples_[index].found && samples_[index].score >= samples_[best].score;
}

FineSample FineAngleSearch::EvaluateFineAngle(const FineAngleJob& job, int64_t index, EngineHandle result) const {
  const EngineHandle subModel = EngineHandleOf(model_.FineModels()[index].Id());
  FindOptions options = OptionsFor(job);
  const FineSample sample = FindSample(job.image, subModel, result, options);
  // With a best coarse score of 80, a find below 40 is searched again. A miss is not.
  if (!sample.found || sample.score >= kDoubtfulShare * coarse_.bestScore) return sample;
  // Searches at full resolution alone, so no reduced level can mislead it. This second answer
  // replaces the first, whatever its score.
  options.overrides.firstLevel = options.overrides.lastLevel = 0;
  return FindSample(job.image, subModel, result, options);
}

}  // namespace kov::pat
