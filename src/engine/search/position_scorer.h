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

// Position (x, y) puts the model's top-left pixel on that pixel of the area. Threads may share a scorer.
class PositionScorer {
 public:
  // `windowSums`, if given, are those of this area and model, and save the kernel two of its three sums.
  PositionScorer(const ImageView& area, const LevelRecord& model, const LevelPlan& plan, ProcessingPathFlags flags,
                 const WindowSums* windowSums = nullptr);

  PositionSums SumsAt(int64_t x, int64_t y) const;
  RawScore Score(int64_t x, int64_t y) const {
    return ScoreFromSums(SumsAt(x, y), step_ == 2 ? model_.step2 : model_.step1, scoreSignMode_);
  }

  int64_t ModelArea() const { return model_.pixels.width * model_.pixels.height; }
  int64_t Step() const { return step_; }

 private:
  ImageView area_;
  ModelView model_;
  int64_t step_;
  int16_t scoreSignMode_;
  const WindowSums* windowSums_;
  PositionSumsFn kernel_;
};

void MarkNotScored(const ScoreMap& map);

// Scores, row by row, the elements of a part of the map that have no score yet. `best` is replaced by each that beats
// it. Pruned evaluation gives 0, without scoring them, to the neighbours right of and below a position that scores 0.
void ScanBoxPositions(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, Evaluation evaluation,
                      MapPeak& best);
// The same in bands of rows, if there are workers. Pruning does not cross from one band into the next.
void ScanBoxPositionsParallel(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part,
                              Evaluation evaluation, MapPeak& best);
// Scores the unscored elements of a peak's neighbourhood, `part`, on up to one worker per row.
void ScanPeakRowsParallel(const PositionScorer& scorer, const ScoreMap& map, const PixelRect& part, MapPeak& best);

// Scans the whole map, in parallel if that is worth it.
void ScanWholeBox(const PositionScorer& scorer, const ScoreMap& map, Evaluation evaluation, MapPeak& best);

}  // namespace kov::pat
