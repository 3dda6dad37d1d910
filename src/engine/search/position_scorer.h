// Scoring the positions of a search area one by one.
#pragma once

#include <cstdint>

#include "engine/search/search_plan.h"
#include "kernels/position_sums.h"
#include "kernels/views.h"
#include "kernels/window_sums.h"

namespace kov::pat {

// Raw scores run from 0 to kPerfectScore. An element of a score map that holds none yet reads as kNotScored.
using RawScore = int16_t;
inline constexpr RawScore kNotScored = -1;

inline RawScore ScoreAt(const ScoreMap& map, int64_t x, int64_t y) { return static_cast<RawScore>(map.At(x, y)); }
inline double ScoreInPercent(RawScore score) { return score * kFullScorePercent * kInversePerfectScore; }
// The least raw score that reaches a percentage. In single precision, so that 10 percent gives 2999.
inline int64_t RawThreshold(float percent) { return Truncate(percent * 0.01F * static_cast<float>(kPerfectScore)); }

// An element of a score map.
struct MapPeak {
  int64_t x = 0;
  int64_t y = 0;
  RawScore score = kNotScored;
};

// Negative when `a` has the higher score, 0 for equal ones.
inline int32_t CompareCandidateRawScore(const MapPeak& a, const MapPeak& b) {
  return static_cast<int32_t>(b.score * kPerfectScore - a.score * kPerfectScore);
}

// Negative correlation scores 0 when the sign mode is not set, and like positive correlation under K_SIGN_IGNORED.
// Under any other mode the scores run from an inverted pattern at 0 over an unrelated one at half to a match.
RawScore ScoreFromSums(const PositionSums& sums, const ModelConstants& model, int16_t scoreSignMode);

// `position` with the sums that `kernel` gives. A kernel for preset sums takes S1 and S2 from the arguments and adds
// S12; any other ignores them and computes all three.
template <typename Preset>
PositionSums SumsWithPresets(PositionSums position, Preset s1, Preset s2, PositionSumsFn kernel) {
  position.s1 = static_cast<uint64_t>(s1);
  position.s2 = static_cast<uint64_t>(s2);
  kernel(position);
  return position;
}

// The score of one position, for callers that hold its S1 and S2 as signed 32-bit or as 64-bit numbers. The search
// itself scores through PositionScorer, which reads them from the window sums.
inline RawScore ScoreFromSumsA(const PositionSums& position, int32_t s1, int32_t s2, PositionSumsFn kernel,
                               const ModelConstants& model, int16_t scoreSignMode) {
  return ScoreFromSums(SumsWithPresets(position, s1, s2, kernel), model, scoreSignMode);
}
inline RawScore ScoreFromSumsB(const PositionSums& position, uint64_t s1, uint64_t s2, PositionSumsFn kernel,
                               const ModelConstants& model, int16_t scoreSignMode) {
  return ScoreFromSums(SumsWithPresets(position, s1, s2, kernel), model, scoreSignMode);
}

// The sums of the positions that a scorer scored, beside a score map of the same elements: where `isKept` is set, the
// element's S1, S2 and S12 over the whole model on `area`, the scorer's, whose pixel (x, y) lies under the model's
// top-left pixel at element (x, y).
struct KeptSums {
  struct Sums {
    uint64_t s1;
    uint64_t s2;
    uint64_t s12;
  };
  View<Sums> sums;
  View<uint8_t> isKept;
  ImageView area;
};

// Position (x, y) puts the model's top-left pixel on that pixel of the area. Threads may share a scorer.
class PositionScorer {
 public:
  // `windowSums`, if given, are those of this area and model, and save the kernel two of its three sums. `kept`, if
  // given, keeps the sums of every position that the scorer scores.
  PositionScorer(const ImageView& area, const LevelRecord& model, const LevelPlan& plan, ProcessingPathFlags flags,
                 const WindowSums* windowSums = nullptr, const KeptSums* kept = nullptr);

  // `Sum` is the element type of the window sums, if there are any: uint32_t where HasNarrowSums.
  template <typename Sum>
  PositionSums SumsAt(int64_t x, int64_t y) const {
    const PositionSums position = {&area_.At(x, y), area_.pitch, &model_, step_};
    if (windowSums_ == nullptr) return SumsWithPresets<Sum>(position, 0, 0, kernel_);
    return SumsWithPresets(position, windowSums_->SumAs<Sum>(x, y), windowSums_->SquaresAs<Sum>(x, y), kernel_);
  }
  template <typename Sum>
  RawScore Score(int64_t x, int64_t y) const {
    if (known_.data != nullptr && ScoreAt(known_, x, y) != kNotScored) return ScoreAt(known_, x, y);
    const PositionSums sums = SumsAt<Sum>(x, y);
    if (kept_ != nullptr) {
      kept_->sums.At(x, y) = {sums.s1, sums.s2, sums.s12};
      kept_->isKept.At(x, y) = 1;
    }
    return ScoreFromSums(sums, step_ == 2 ? model_.step2 : model_.step1, scoreSignMode_);
  }
  PositionSums SumsAt(int64_t x, int64_t y) const {
    return HasNarrowSums() ? SumsAt<uint32_t>(x, y) : SumsAt<uint64_t>(x, y);
  }
  RawScore Score(int64_t x, int64_t y) const { return HasNarrowSums() ? Score<uint32_t>(x, y) : Score<uint64_t>(x, y); }

  bool HasNarrowSums() const { return windowSums_ != nullptr && windowSums_->IsNarrow(); }

  int64_t ModelArea() const { return model_.pixels.width * model_.pixels.height; }
  int64_t Step() const { return step_; }

  // Whether window sums of the area could give the kernel S1 and S2: every pixel under the model counts, and the scorer
  // has none yet.
  bool CanTakeWindowSums() const {
    return windowSums_ == nullptr && step_ == 1 && model_.dontCareCount == 0 && model_.wide.data != nullptr;
  }
  const ImageView& Area() const { return area_; }
  const ModelView& Model() const { return model_; }
  ProcessingPathFlags Flags() const { return flags_; }
  // The same scorer, which takes S1 and S2 from `windowSums`, those of its area and model, so that no score changes.
  PositionScorer WithWindowSums(const WindowSums& windowSums) const {
    PositionScorer scorer = *this;
    scorer.windowSums_ = &windowSums;
    scorer.kernel_ = SelectModelSumKernel(WindowSumsSource::kPreset, model_, step_, flags_);
    return scorer;
  }

  // The same scorer, which takes the score of a position from `known` where that holds one instead of computing it
  // again. `known` is a map of the same positions, scored in full, so that no score changes.
  PositionScorer ReadingKnownScores(const ScoreMap& known) const {
    PositionScorer scorer = *this;
    scorer.known_ = known;
    return scorer;
  }

 private:
  ImageView area_;
  ModelView model_;
  int64_t step_;
  int16_t scoreSignMode_;
  ProcessingPathFlags flags_;
  const WindowSums* windowSums_;
  PositionSumsFn kernel_;
  ScoreMap known_;
  // A position whose score the scorer reads from a known map keeps what its first scoring kept.
  const KeptSums* kept_;
};

void MarkNotScored(const ScoreMap& map);

// Score, row by row, the elements of a part of the map that have no score yet. `best` is replaced by each that beats
// it. Pruned evaluation gives kPrunedScore, without scoring them, to the neighbours right of and below a position that
// scores 0.
// The members differ only in the width of the scorer's window sums: 32 bits where it HasNarrowSums, else 64.
void EvaluateBoxRows32(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                       MapPeak& best);
void EvaluateBoxRows64(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                       MapPeak& best);
// The same without pruning, for the neighbourhood of a peak.
void EvaluateNeighbourRows32(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best);
void EvaluateNeighbourRows64(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best);

// The members of the two pairs above for the scorer's window sums.
void ScanBoxPositions(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                      MapPeak& best);
void ScanPeakRows(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best);

// The same in bands of rows, if there are workers. Pruning does not cross from one band into the next.
void ScanBoxPositionsParallel(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part,
                              Evaluation evaluation, MapPeak& best);
// Scores the unscored elements of a peak's neighbourhood, `part`, on up to one worker per row.
void ScanPeakRowsParallel(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best);

// Scans the whole map, in parallel if that is worth it.
void ScanWholeBox(const PositionScorer& scorer, const ScoreMap& map, Evaluation evaluation, MapPeak& best);

}  // namespace kov::pat
