// The exact pose of a candidate that lies within the span of an overscan model's fine angles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/objects/pat_object.h"
#include "engine/overscan/fine_interpolation.h"
#include "engine/overscan/overscan_model.h"
#include "engine/search/find.h"

namespace kov::pat {

class TaskContext;

// Where among the fine angles the search begins, in quarters of their span.
enum class FineStart : int64_t { kLow = 1, kMiddle = 2, kHigh = 3 };

struct FineAngleJob {
  KovId image = K_NULL;
  Point2D position;  // of the model's centre, to a few pixels
  FineStart start = FineStart::kMiddle;
  const RegionMapping* positionCheck = nullptr;
};

// What the coarse search tells the refinement of all its candidates.
struct CoarseOutcome {
  int16_t lastLevel = 0;
  double bestScore = 0;
};

// Serves the candidates of one find, and searches with the model's internal result. The model must be prepared.
class FineAngleSearch {
 public:
  FineAngleSearch(const OverscanModel& model, CoarseOutcome coarse, ProcessingPathFlags pathFlags, bool keepsSums);

  // Tries three angles, on as many workers, and goes on towards the better side for as long as the score does not
  // fall. The outcome does not depend on the number of workers. Nothing if none of the three finds the pattern.
  std::optional<OverscanOccurrence> SearchFineAngles(const FineAngleJob& job);

 private:
  static constexpr int64_t kFirstAngleCount = 3;
  using FirstAngles = std::array<int64_t, kFirstAngleCount>;

  FirstAngles ChooseFirstAngles(FineStart start) const;
  FindOptions OptionsFor(const FineAngleJob& job) const;
  void SearchFineAnglesSerial(const FineAngleJob& job, const FirstAngles& angles);
  void SearchFineAnglesParallel(const FineAngleJob& job, const FirstAngles& angles, TaskContext& task);
  void LendPyramid(EngineRecordHolder& borrower) const;
  void AngleSearchBandWorker(const FineAngleJob& job, const FirstAngles& angles, int64_t worker, int64_t workers);
  int64_t WalkUphill(const FineAngleJob& job, int64_t best, int64_t direction);
  bool Outdoes(int64_t index, int64_t best) const;
  FineSample EvaluateFineAngle(const FineAngleJob& job, int64_t index, EngineHandle result) const;

  const OverscanModel& model_;
  CoarseOutcome coarse_;
  ProcessingPathFlags pathFlags_;
  bool keepsSums_;
  EngineHandle internalResult_;                                         // serves the first worker too
  std::array<EngineRecordHolder, kFirstAngleCount - 1> workerResults_;  // made when first needed
  std::vector<FineSample> samples_;                                     // one for each fine angle
};

}  // namespace kov::pat
