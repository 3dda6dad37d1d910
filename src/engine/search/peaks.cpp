#include "engine/search/peaks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kov::pat {
namespace {

// Peaks that score less than the last one wanted by this factor are not worth following.
constexpr double kSharpDrop = 1.5;

// Scores below 0 count as 0. A run of lanes of fixed width is one that the compiler turns into vector instructions.
template <typename Score>
RawScore Highest(const Score* scores, int64_t count) {
  constexpr int64_t kLanes = 16;
  std::array<RawScore, kLanes> lanes{};
  int64_t index = 0;
  for (; index + kLanes <= count; index += kLanes) {
    for (int64_t lane = 0; lane < kLanes; ++lane) {
      lanes[lane] = std::max(lanes[lane], static_cast<RawScore>(scores[index + lane]));
    }
  }
  RawScore highest = 0;
  for (const RawScore lane : lanes) highest = std::max(highest, lane);
  for (; index < count; ++index) highest = std::max(highest, static_cast<RawScore>(scores[index]));
  return highest;
}

// A score map that knows the highest score of each row, so that finding the next peak does not read it all.
class RemainingScores {
 public:
  explicit RemainingScores(const ScoreMap& map) : map_(map), rowHighest_(map.height) {
    for (int64_t y = 0; y < map.height; ++y) rowHighest_[y] = Highest(map.Row(y), map.width);
  }

  // Its score is 0 when nothing is left.
  MapPeak Best() const {
    const RawScore score = Highest(rowHighest_.Data(), map_.height);
    const int64_t y = rowHighest_.Find(score);
    return {std::find(map_.Row(y), map_.Row(y) + map_.width, score) - map_.Row(y), y, score};
  }

  // Both ends are included. What lies outside the map is ignored.
  void Clear(const PositionBox& box) {
    const int64_t first = std::max<int64_t>(box.x0, 0);
    const int64_t count = std::min(box.x1 + 1, map_.width) - first;
    if (count <= 0) return;
    for (int64_t y = std::max<int64_t>(box.y0, 0); y <= std::min(box.y1, map_.height - 1); ++y) {
      const bool losesHighest = Highest(&map_.At(first, y), count) == rowHighest_[y];
      std::fill_n(&map_.At(first, y), count, 0);
      if (losesHighest) rowHighest_[y] = Highest(map_.Row(y), map_.width);
    }
  }

  void ClearAround(const MapPeak& peak, int64_t reachX, int64_t reachY) { Clear(Around(peak, reachX, reachY)); }

  RawScore RowHighest(int64_t y) const { return rowHighest_[y]; }

  static PositionBox Around(const MapPeak& peak, int64_t reachX, int64_t reachY) {
    return {peak.x - reachX, peak.y - reachY, peak.x + reachX, peak.y + reachY};
  }

  // Hands each row of a convex shape, as a box one row high, to `visit`. The corners go round the shape.
  template <typename Visit>
  void ForEachRowInside(const std::array<Point2D, 4>& corners, Visit visit) const {
    const auto [top, bottom] = std::ranges::minmax(corners, {}, &Point2D::y);
    const int64_t lastRow = std::min(Truncate(std::floor(bottom.y)), map_.height - 1);
    for (int64_t row = std::max<int64_t>(Truncate(std::ceil(top.y)), 0); row <= lastRow; ++row) {
      const auto [left, right] = Crossings(corners, static_cast<double>(row));
      if (left <= right) visit(PositionBox{Truncate(std::ceil(left)), row, Truncate(std::floor(right)), row});
    }
  }

 private:
  // Where a row enters and leaves the shape.
  static std::pair<double, double> Crossings(const std::array<Point2D, 4>& corners, double y) {
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    Point2D from = corners.back();
    for (const Point2D to : corners) {
      if (y >= std::min(from.y, to.y) && y <= std::max(from.y, to.y)) {
        // An edge along the row counts by its end, since a shape without height has no other edges.
        const double x = from.y == to.y ? to.x : from.x + (y - from.y) * (to.x - from.x) / (to.y - from.y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
      from = to;
    }
    return {left, right};
  }

  ScoreMap map_;
  DynArray<RawScore> rowHighest_;
};

// Hands the boxes that make up the neighbourhood of a peak to `visit`: half the margins to each side of it, along the
// pattern's own axes.
template <typename Visit>
void ForEachNeighbourhoodBox(const ScoredBox& scores, const MapPeak& peak, const RemainingScores& remaining,
                             Visit visit) {
  const SearchPlan& plan = scores.search.plan;
  const bool keepsNearerPeaks = plan.thorough && scores.Params().finalLevel == 0;
  const auto reach = [&](int64_t margin) {
    if (keepsNearerPeaks) return (margin / 2 + 1) / 2;
    return plan.isTurned ? margin / 2 : std::max<int64_t>(margin / 2, 1);
  };
  const int64_t reachX = reach(scores.margins.width);
  const int64_t reachY = reach(scores.margins.height);
  if (!plan.isTurned) {
    visit(RemainingScores::Around(peak, reachX, reachY));
    return;
  }

  const auto corner = [&](int64_t along, int64_t across) {
    const auto u = static_cast<double>(along);
    const auto v = static_cast<double>(across);
    return Point2D{static_cast<double>(peak.x) + u * plan.orientation.cosine + v * plan.orientation.sine,
                   static_cast<double>(peak.y) - u * plan.orientation.sine + v * plan.orientation.cosine};
  };
  visit(RemainingScores::Around(peak, 1, 1));
  remaining.ForEachRowInside(
      {corner(-reachX, -reachY), corner(reachX, -reachY), corner(reachX, reachY), corner(-reachX, reachY)}, visit);
}

// Whether no neighbour scores more; of equal ones, the first in row order is the maximum.
bool IsLocalMaximum(const ScoreMap& map, int64_t x, int64_t y) {
  const RawScore score = ScoreAt(map, x, y);
  // Most elements of a slope fail on a neighbour in their own row, which is the cheapest to read.
  if (x > 0 && ScoreAt(map, x - 1, y) >= score) return false;
  if (x + 1 < map.width && ScoreAt(map, x + 1, y) > score) return false;
  for (int64_t ny = std::max<int64_t>(y - 1, 0); ny <= std::min(y + 1, map.height - 1); ++ny) {
    for (int64_t nx = std::max<int64_t>(x - 1, 0); nx <= std::min(x + 1, map.width - 1); ++nx) {
      const bool isEarlier = ny < y || (ny == y && nx < x);
      const RawScore other = ScoreAt(map, nx, ny);
      if (other > score || (isEarlier && other == score)) return false;
    }
  }
  return true;
}

// Keeps, before a peak's neighbourhood is cleared, the local maxima in it that the box of the peak's descent does not
// reach, so that they can stand in for the peak if its descent finds nothing.
// `topPeak` is the peak's own position on the top level.
void KeepClearedPeaks(const ScoredBox& scores, const MapPeak& peak, Point2D topPeak, RawScore threshold,
                      const PositionBox& box, const RemainingScores& remaining, CandidateList& list) {
  const ScoreMap& map = scores.map;
  const int64_t first = std::max<int64_t>(box.x0, 0);
  const int64_t end = std::min(box.x1 + 1, map.width);
  const auto keep = [&](int64_t x, int64_t y) {
    const MapPeak cleared = {x, y, ScoreAt(map, x, y)};
    if (cleared.score < threshold || !IsLocalMaximum(map, x, y) || !CheckCandidatePosition(scores, cleared)) return;
    CandidateRecord candidate = scores.RefinedCandidateAt(cleared);
    candidate.topPeak = topPeak;
    list.cleared.Append(candidate);
  };
  for (int64_t y = std::max<int64_t>(box.y0, 0); y <= std::min(box.y1, map.height - 1); ++y) {
    if (remaining.RowHighest(y) < threshold) continue;
    // In the rows of the descent's box only the columns on either side of it.
    const bool crossesDescentBox = std::abs(y - peak.y) <= kCandidateReach;
    const int64_t skipFrom = crossesDescentBox ? std::max(peak.x - kCandidateReach, first) : end;
    const int64_t skipTo = crossesDescentBox ? std::min(peak.x + kCandidateReach + 1, end) : end;
    // Most rows of a cleared area lie wholly below the threshold: a plain pass over a run finds that for less than
    // testing each element.
    const auto keepRun = [&](int64_t from, int64_t to) {
      if (to <= from || Highest(&map.At(from, y), to - from) < threshold) return;
      for (int64_t x = from; x < to; ++x) {
        if (ScoreAt(map, x, y) >= threshold) keep(x, y);
      }
    };
    keepRun(first, skipFrom);
    keepRun(std::max(skipTo, first), end);
  }
}

void ClearNeighbourhood(const ScoredBox& scores, const MapPeak& peak, RawScore leastKept, RemainingScores& remaining,
                        CandidateList& list) {
  // Only a level above the last one has a descent that may fail. A search for every occurrence cannot tell that one
  // is missing, and many of its weak candidates fail, so it keeps nothing. A peak that drops sharply from the one that
  // hides it would not be followed either if it stood alone.
  const auto keptFrom = std::max(leastKept, static_cast<RawScore>(std::ceil(peak.score / kSharpDrop)));
  if (scores.Params().finalLevel == 0 && scores.search.plan.number != kAllOccurrences) {
    const Point2D topPeak = scores.CandidateAt(peak).peak;
    ForEachNeighbourhoodBox(scores, peak, remaining, [&](const PositionBox& box) {
      KeepClearedPeaks(scores, peak, topPeak, keptFrom, box, remaining, list);
    });
  }
  ForEachNeighbourhoodBox(scores, peak, remaining, [&](const PositionBox& box) { remaining.Clear(box); });
}

}  // namespace

void ExtractScoreMapPeaks(const ScoredBox& scores, CandidateList& list) {
  const SearchPlan& plan = scores.search.plan;
  const int64_t threshold = RawThreshold(scores.Params().minScoreKept);
  const auto keptFrom = static_cast<RawScore>(std::max<int64_t>(threshold, scores.LeastScore()));
  const int64_t firstOfThisMap = list.candidates.Count();
  const auto recorded = [&] { return list.candidates.Count() - firstOfThisMap; };
  const auto hasEnoughAfter = [&](const MapPeak& peak) {
    if (plan.number == kAllOccurrences) return false;
    if (recorded() >= plan.peakCap) return true;
    return recorded() > plan.number &&
           list.candidates[firstOfThisMap + plan.number - 1].score / ScoreInPercent(peak.score) >= kSharpDrop;
  };

  RemainingScores remaining(scores.map);
  for (MapPeak peak = remaining.Best(); peak.score > 0; peak = remaining.Best()) {
    const bool isAllowed = CheckCandidatePosition(scores, peak);
    if (peak.score < threshold && recorded() >= plan.number) {
      if (isAllowed) list.Reject(scores.CandidateAt(peak));
      return;
    }
    if (!isAllowed) {
      remaining.ClearAround(peak, 0, 0);
      continue;
    }
    list.Add(scores.RefinedCandidateAt(peak), scores.Params());
    if (hasEnoughAfter(peak)) return;
    ClearNeighbourhood(scores, peak, keptFrom, remaining, list);
  }
}

}  // namespace kov::pat
