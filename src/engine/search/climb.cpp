#include "engine/search/climb.h"

#include <algorithm>
#include <array>
#include <optional>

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

// A level that scores every second pixel of the model judges each position by a quarter of its pixels, and a small
// model's scores then rise and fall within two elements, so that a climb can stop on a lesser top of a ridge beside the
// copy. The ridge runs through the peak's two highest neighbours: scores the positions two elements away along it, and
// moves the peak to the first of them that scores more, if one does; returns whether it moved.
bool MovesAlongRidge(const PositionScorer& scorer, const ScoreMap& map, MapPeak& peak) {
  const PixelRect around = Neighbourhood(map, peak);
  std::array<MapPeak, 2> highest = {};
  for (int64_t y = around.y; y < around.y + around.height; ++y) {
    for (int64_t x = around.x; x < around.x + around.width; ++x) {
      const MapPeak neighbour = {x, y, ScoreAt(map, x, y)};
      if ((x == peak.x && y == peak.y) || neighbour.score <= highest[1].score) continue;
      highest[1] = neighbour;
      if (highest[1].score > highest[0].score) std::swap(highest[0], highest[1]);
    }
  }
  const MapPeak from = peak;
  for (const MapPeak& neighbour : highest) {
    if (neighbour.score < 1) continue;
    const int64_t x = 2 * neighbour.x - from.x;
    const int64_t y = 2 * neighbour.y - from.y;
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
    const MapPeak there =
        ScoreAt(map, x, y) == kNotScored ? ScoreElement(scorer, map, x, y) : MapPeak{x, y, ScoreAt(map, x, y)};
    if (there.score > peak.score) peak = there;
  }
  return peak.score > from.score;
}

// Takes up to two steps to the best neighbour; returns whether the score stopped rising.
bool Climb(const PositionScorer& scorer, const ScoreMap& map, MapPeak& best) {
  for (int step = 0; step < kMaxClimbSteps; ++step) {
    const RawScore before = best.score;
    ScanPeaks(scorer, map, best);
    if (best.score == before) return true;
  }
  return false;
}

// Scans the whole box, with S1 and S2 from the window sums of its area where the model allows them and the search has
// room for them: those cost less than the kernel's own sums at each position, and give the same scores.
void ScanWholeBoxOf(const PositionScorer& scorer, const ScoredBox& scores, MapPeak& best) {
  const Evaluation evaluation = scores.search.plan.levels[scores.level].evaluation;
  WindowSums& sums = scores.search.workspace.climbSums;
  if (!scorer.CanTakeWindowSums() || !sums.squares.IsAllocated()) {
    return ScanWholeBox(scorer, scores.map, evaluation, best);
  }
  ComputeWindowSums(scorer.Area(), scorer.Model(), scorer.Flags(), sums);
  ScanWholeBox(scorer.WithWindowSums(sums), scores.map, evaluation, best);
}

// Where a climb ended, and whether it ended on a local maximum without a scan of the whole box.
struct ClimbEnd {
  MapPeak peak;
  bool converged = false;
};

// From a start already scored in the map.
ClimbEnd ClimbFrom(const PositionScorer& scorer, const ScoredBox& scores, const MapPeak& start) {
  MapPeak best = start;
  bool converged = Climb(scorer, scores.map, best);
  // A climb that never left the place where the level above put the candidate may stand on a lesser top beside the
  // copy, since the level above places it only roughly; one that came up a slope is not looked at again.
  const bool stayed = best.x == start.x && best.y == start.y;
  if (converged && stayed && scorer.Step() > 1 && MovesAlongRidge(scorer, scores.map, best)) {
    converged = Climb(scorer, scores.map, best);
  }
  if (!converged) ScanWholeBoxOf(scorer, scores, best);
  return {best, converged};
}

ClimbEnd ClimbFrom(const PositionScorer& scorer, const ScoredBox& scores, PixelPoint start) {
  return ClimbFrom(scorer, scores, ScoreElement(scorer, scores.map, start.x, start.y));
}

void ClimbThoroughlyFrom(const PositionScorer& scorer, const ScoredBox& scores, PixelPoint start, CandidateList& list) {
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

// The same box with a map of its own, without scores: a climb passes over the elements that already hold a score, so a
// second climb on the first one's map would not see the first one's peak.
struct SecondMap {
  std::array<uint16_t, kMaxClimbBoxSide * kMaxClimbBoxSide> elements;
  ScoredBox scores;

  explicit SecondMap(const ScoredBox& first) : scores(first) {
    scores.map = {elements.data(), first.map.width, first.map.height, kMaxClimbBoxSide};
    MarkNotScored(scores.map);
  }
};

// A climb ending at least this score in percent stands on the copy or a close look-alike, and the places where the
// model fits are not scored for a better start.
constexpr double kFewPlacesBelow = 70;

// The element of the box that scores highest, written into `map`.
MapPeak HighestOf(const PositionScorer& scorer, const ScoreMap& map, const PositionBox& box) {
  MapPeak highest;
  for (int64_t y = box.y0; y <= box.y1; ++y) {
    for (int64_t x = box.x0; x <= box.x1; ++x) {
      const MapPeak element = ScoreElement(scorer, map, x, y);
      if (element.score > highest.score) highest = element;
    }
  }
  return highest;
}

// A climb's end and the map on which it climbed.
struct ClimbResult {
  const ScoredBox& scores;
  ClimbEnd end;
};

// Records where the climbs ended; but where the box holds the few places at which the model fits and the climbs ended
// below kFewPlacesBelow, the highest of those places is climbed from too if it scores higher than where they ended,
// and the higher peak is recorded. That climb reads the scores of the first map.
void RecordHigherOfFewPlaces(const PositionScorer& scorer, const ScoredBox& scores, const ClimbStartList& starts,
                             const ClimbResult& result, CandidateList& list) {
  const ClimbEnd& end = result.end;
  if (!starts.fewPlaces || ScoreInPercent(end.peak.score) >= kFewPlacesBelow) {
    return RecordPeakForModel(result.scores, end.peak, end.converged, list);
  }
  const PositionScorer known = scorer.ReadingKnownScores(scores.map);
  const SecondMap third(scores);
  const MapPeak highest = HighestOf(known, third.scores.map, *starts.fewPlaces);
  if (highest.score > end.peak.score) {
    const ClimbEnd fromHighest = ClimbFrom(known, third.scores, highest);
    if (fromHighest.peak.score > end.peak.score) {
      return RecordPeakForModel(third.scores, fromHighest.peak, fromHighest.converged, list);
    }
  }
  RecordPeakForModel(result.scores, end.peak, end.converged, list);
}

}  // namespace

void ClimbToPeak(const PositionScorer& scorer, const ScoredBox& scores, const ClimbStartList& starts,
                 CandidateList& list) {
  const ClimbEnd first = ClimbFrom(scorer, scores, starts.points[0]);
  // A first climb that scanned the whole box in full stands on its highest score, which no other one can beat.
  const bool hasHighest = !first.converged && scores.search.plan.levels[scores.level].evaluation == Evaluation::kFull;
  if (hasHighest) return RecordPeakForModel(scores, first.peak, first.converged, list);
  if (starts.count == 1 || ScoreInPercent(first.peak.score) >= starts.secondOnlyBelow) {
    return RecordHigherOfFewPlaces(scorer, scores, starts, {scores, first}, list);
  }
  const SecondMap other(scores);
  // The second climb reads the scores of the positions that the first one scored, which are the same in its map.
  const ClimbEnd second = ClimbFrom(scorer.ReadingKnownScores(scores.map), other.scores, starts.points[1]);
  const bool isSecondHigher = second.peak.score > first.peak.score;
  RecordHigherOfFewPlaces(scorer, scores, starts,
                          isSecondHigher ? ClimbResult{other.scores, second} : ClimbResult{scores, first}, list);
}

void ClimbThoroughly(const PositionScorer& scorer, const ScoredBox& scores, const ClimbStartList& starts,
                     CandidateList& list) {
  ClimbThoroughlyFrom(scorer, scores, starts.points[0], list);
  const PositionScorer known = scorer.ReadingKnownScores(scores.map);
  if (starts.count > 1) {
    const SecondMap other(scores);
    ClimbThoroughlyFrom(known, other.scores, starts.points[1], list);
  }
  if (starts.fewPlaces) {
    const SecondMap third(scores);
    const MapPeak highest = HighestOf(known, third.scores.map, *starts.fewPlaces);
    ClimbThoroughlyFrom(known, third.scores, {highest.x, highest.y}, list);
  }
}

}  // namespace kov::pat
