#pragma once

#include <cstdint>

#include "kernels/aligned_local_array.h"
#include "kernels/simd/row_kernels.h"
#include "kernels/views.h"

namespace kov::pat {

// The groups of positions that pruning skips together, when all their scores in the row above are 0.
enum class PruneGroups {
  kFours,              // the last one may reach into the row's padding
  kSixteensThenFours,  // the same, after as many groups of 16 as fit
  kFoursInsideRow,     // the last one ends with the row and overlaps the one before it; rows hold at least one
};

// How a vector member computes a row of scores.
template <typename Sum>
struct RowMethod {
  CrossSumsFn crossSums;
  ScoreRowFn<Sum> score;
  PruneGroups groups;
};

// One row of the score map of one model.
template <typename Sum>
struct MapRow {
  const uint8_t* image;  // the pixel under the model's top-left pixel at the row's first position
  int64_t imagePitch;
  View<const uint16_t> model;
  ModelConstants constants;
  const Sum* s1;
  const Sum* s2;
  uint16_t* scores;
  const uint16_t* above;  // the scores by which to prune; null to score every position
};

// Scores rows of one width with the vector kernels. Sum is the width of the three sums.
template <typename Sum>
class RowScorer {
 public:
  RowScorer(const RowMethod<Sum>& method, int64_t width);

  void Score(const MapRow<Sum>& row);
  // Scores positions first to end - 1 of the row in full; `row.above` is not read. The sums are read, and the scores
  // written, up to the next multiple of kMapRowGroup after `first`.
  void ScoreRun(const MapRow<Sum>& row, int64_t first, int64_t end);

 private:
  static constexpr size_t kInlineSums = 512;

  void ScorePruned(const MapRow<Sum>& row, int64_t end);
  void ScoreOverlappingGroup(const MapRow<Sum>& row, int64_t firstNew);
  void SumCross(const CrossSumRow& positions);

  RowMethod<Sum> method_;
  int64_t width_;
  AlignedLocalArray<Sum, kInlineSums> crossSums_;
  AlignedLocalArray<uint32_t, kInlineSums> tileSums_;  // for 64-bit sums only
};

extern template class RowScorer<uint32_t>;
extern template class RowScorer<uint64_t>;

}  // namespace kov::pat
