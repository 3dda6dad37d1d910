#include "engine/search/climb.h"

#include <algorithm>
#include <array>

#include "host/host_api.h"

namespace kov::pat {
namespace {

constexpr int kMaxClimbSteps = 2;

// The 3 x 3 elements round a peak, as far as the map has them.
PixelRect Neighbourhood(const ScoreMap& map, const MapPeak& centre) {
  const int64_t x = std::max<int64_t>(centre.x - 1, 0);
  const int64_t y = std::max<int64_t>(centre.y - 1, 0);
  return {x, y, std::min(centre.x + 2, map.width) - x, std::min(centre.y + 2, map.height) - y};
}

MapPeak ScoreElement(const PositionScorer& scorer, const ScoreMap& map, int64_t x, int64_t y) {
  const RawScore score = scorer.Score(x, y);
  map.At(x, y) = score;
  return {x, y, score};
}

// The same as ScanPeaks, on as many workers as the neighbourhood has rows.
void ScanPeaksParallel(const PositionScorer& scorer, const ScoreMap& map, MapPeak& best) {
  ScanPeakRowsParallel(scorer, map, Neighbourhood(map, best), best);
}

// Scores the neighbours of the best position, and moves it to the first of them that scores highest, if that is more.
void ScanPeaks(const PositionScorer& scorer, const ScoreMap& map, MapPeak& best) {
  const bool isLarge = scorer.ModelArea() / (scorer.Step() * scorer.Step()) > HostMpPeakScanThreshold1.load();
  if (isLarge) return ScanPeaksParallel(scorer, map, best);
  ScanPeakRows(scorer, map, Neighbourhood(map, best), best);
}

bool HasHigherNeighbour(const ScoreMap& map, const MapPeak& peak) {
  const PixelRect around = Neighbourhood(map, peak);
  for (int64_t y = around.y; y < around.y + around.height; ++y) {
    for (int64_t x = around.x; x < around.x + around.width; ++x) {
      if (ScoreAt(map, x, y) > peak.score) return true;
    }
  }
  return false;
}

// The positions that were the best so far when they were scored, in that order and so by rising score.
class Trail {
 public:
  struct Stop {
    MapPeak peak;
    bool isLocalMaximum = false;
  };

  explicit Trail(const MapPeak& start) { stops_[count_++] = {start}; }

  int64_t Count() const { return count_; }
  Stop& operator[](int64_t index) { return stops_[index]; }

  // Highest first. Equal scores keep their order.
  void SortByRawScore() {
    std::stable_sort(stops_.begin(), stops_.begin() + count_,
                     [](const Stop& a, const Stop& b) { return CompareCandidateRawScore(a.peak, b.peak) < 0; });
  }

  // Scores the neighbours of a stop, and returns whether the trail grew by one of them.
  bool Expand(const PositionScorer& scorer, const ScoreMap& map, const MapPeak& centre) {
    const int64_t countBefore = count_;
    const PixelRect around = Neighbourhood(map, centre);
    for (int64_t y = around.y; y < around.y + around.height; ++y) {
      for (int64_t x = around.x; x < around.x + around.width; ++x) {
        if (ScoreAt(map, x, y) != kNotScored) continue;
        const MapPeak peak = ScoreElement(scorer, map, x, y);
        if (peak.score > stops_[count_ - 1].peak.score) stops_[count_++] = {peak};
      }
    }
    return count_ > countBefore;
  }

 private:
  std::array<Stop, kMaxClimbBoxSide * kMaxClimbBoxSide> stops_;  // enough, since no element is scored twice
  int64_t count_ = 0;
};

// Scores the positions two elements from the peak along a row, a column or a diagonal, and moves the peak to the
// first of them that scores highest, if that is more; returns whether it moved. A level that scores every second pixel
// of the model judges each position by a quarter of its pixels, and a small model's scores then rise and fall within
// two elements, so that a climb can stop on a lesser top beside the copy.
bool MovesTwoAway(const PositionScorer& scorer, const ScoreMap& map, MapPeak& peak) {
  constexpr int64_t kTwo = 2;
  const MapPeak from = peak;
  for (const int64_t dy : {-kTwo, int64_t{0}, kTwo}) {
    for (const int64_t dx : {-kTwo, int64_t{0}, kTwo}) {
      const int64_t x = from.x + dx;
      const int64_t y = from.y + dy;
      if ((dx == 0 && dy == 0) || x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
      const MapPeak there =
          ScoreAt(map, x, y) == kNotScored ? ScoreElement(scorer, map, x, y) : MapPeak{x, y, ScoreAt(map, x, y)};
      if (there.score > peak.score) peak = there;
    }
  }
  return peak.score > from.score;
}

}  // namespace

void ClimbToPeak(const PositionScorer& scorer, const ScoredBox& scores, PixelPoint start, CandidateList& list) {
  MapPeak best = ScoreElement(scorer, scores.map, start.x, start.y);
  bool converged = false;
  for (int step = 0; step < kMaxClimbSteps && !converged; ++step) {
    const RawScore before = best.score;
    ScanPeaks(scorer, scores.map, best);
    converged = best.score == before;
  }
  if (converged && scorer.Step() > 1 && MovesTwoAway(scorer, scores.map, best)) converged = false;
  if (!converged) ScanWholeBox(scorer, scores.map, scores.search.plan.levels[scores.level].evaluation, best);
  RecordPeakForModel(scores, best, converged, list);
}

void ClimbThoroughly(const PositionScorer& scorer, const ScoredBox& scores, PixelPoint start, CandidateList& list) {
  Trail trail(ScoreElement(scorer, scores.map, start.x, start.y));
  for (int64_t index = 0; index < trail.Count(); ++index) {
    Trail::Stop& stop = trail[index];
    stop.isLocalMaximum = !HasHigherNeighbour(scores.map, stop.peak) && !trail.Expand(scorer, scores.map, stop.peak);
  }
  trail.SortByRawScore();
  for (int64_t index = 0; index < trail.Count(); ++index) {
    if (trail[index].isLocalMaximum) RecordPeak(scores, trail[index].peak, list);
  }
}

}  // namespace kov::pat
