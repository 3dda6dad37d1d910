/*
 * Scores one row of map positions by running a cross-sum kernel and then a score kernel over
 * stretches of it. Score either takes the row whole or lets ScorePruned cut out the groups to
 * skip, and both ways end in ScoreRun. Each run overwrites the scorer's own buffers, so one object
 * must not score two rows at the same time.
 */
#include "kernels/row_scorer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "host/host_api.h"
#include "kernels/simd/tiles.h"

namespace kov::pat {
namespace {

constexpr int64_t kShortGroup = 4;
constexpr int64_t kLongGroup = 16;
// Kernels write whole groups of kMapRowGroup scores. Since the two are equal, a run that ends at a
// skipped group does not write into it.
static_assert(kShortGroup == kMapRowGroup);

bool AllZero(const uint16_t* scores, int64_t count) {
  uint64_t bits = 0;
  int64_t x = 0;
  for (; x + kShortGroup <= count; x += kShortGroup) {
    uint64_t four = 0;
    std::memcpy(&four, scores + x, sizeof(four));
    bits |= four;
  }
  for (; x < count; ++x) bits |= scores[x];
  return bits == 0;
}

}  // namespace

template <typename Sum>
RowScorer<Sum>::RowScorer(const RowMethod<Sum>& method, int64_t width)
    : method_(method), width_(width), crossSums_(RoundUp(width, kCrossSumGroup)) {
  if constexpr (std::is_same_v<Sum, uint64_t>) tileSums_.Init(RoundUp(width, kCrossSumGroup));
}

template <typename Sum>
void RowScorer<Sum>::Score(const MapRow<Sum>& row) {
  // With kFoursInsideRow and a width of 10, end is 8, and ScoreOverlappingGroup then deals with
  // positions 8 and 9 by scoring 6 to 9.
  const int64_t end = method_.groups == PruneGroups::kFoursInsideRow ? width_ - width_ % kShortGroup : width_;
  if (row.above != nullptr) {
    ScorePruned(row, end);
  } else {
    ScoreRun(row, 0, end);
  }
  if (end < width_) ScoreOverlappingGroup(row, end);
}

// Neighbouring groups that are not skipped are scored as one run, so the kernels keep their full stride.
template <typename Sum>
void RowScorer<Sum>::ScorePruned(const MapRow<Sum>& row, int64_t end) {
  const bool longGroups = method_.groups == PruneGroups::kSixteensThenFours;
  int64_t runStart = 0;
  for (int64_t x = 0, group = 0; x < end; x += group) {
    // A row of 22 is cut into 0-15, 16-19 and 20-23. The last group tests only the two scores
    // above that exist, but fills four, two of them in the padding.
    group = longGroups && x + kLongGroup <= end ? kLongGroup : kShortGroup;
    if (!AllZero(row.above + x, std::min(group, end - x))) continue;
    ScoreRun(row, runStart, x);
    std::fill_n(row.scores + x, group, kPrunedScore);
    runStart = x + group;
  }
  ScoreRun(row, runStart, end);
}

// Only the new positions decide whether the group is skipped. When it is not, it scores all four, also those that the
// group before it had skipped.
template <typename Sum>
void RowScorer<Sum>::ScoreOverlappingGroup(const MapRow<Sum>& row, int64_t firstNew) {
  if (row.above != nullptr && AllZero(row.above + firstNew, width_ - firstNew)) {
    std::fill(row.scores + firstNew, row.scores + width_, kPrunedScore);
  } else {
    ScoreRun(row, width_ - kShortGroup, width_);
  }
}

template <typename Sum>
void RowScorer<Sum>::ScoreRun(const MapRow<Sum>& row, int64_t first, int64_t end) {
  // Two skipped groups side by side leave an empty run between them.
  if (first >= end) return;
  SumCross({row.image + first, row.imagePitch, row.model, end - first});
  method_.score({row.s1 + first, row.s2 + first, crossSums_.Data(), row.scores + first, end - first}, row.constants);
}

template <typename Sum>
void RowScorer<Sum>::SumCross(const CrossSumRow& positions) {
  if constexpr (std::is_same_v<Sum, uint32_t>) {
    method_.crossSums(positions, crossSums_.Data());
  } else {
    const int64_t count = RoundUp(positions.count, kMapRowGroup);
    // Each tile adds its 32-bit sums to these 64-bit totals, so they must start at 0. The padding
    // up to the full group is included, because the score kernel reads it too.
    std::fill_n(crossSums_.Data(), count, 0);
    ForEachTile(positions.model.width, positions.model.height, [&](const Tile& tile) {
      method_.crossSums({positions.image + tile.y * positions.imagePitch + tile.x, positions.imagePitch,
                         positions.model.Window(tile.x, tile.y, tile.width, tile.height), positions.count},
                        tileSums_.Data());
      for (int64_t x = 0; x < count; ++x) crossSums_[x] += tileSums_[x];
    });
  }
}

template class RowScorer<uint32_t>;
template class RowScorer<uint64_t>;

}  // namespace kov::pat
