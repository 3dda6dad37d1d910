// Turning an element of a score map into a candidate, and deciding whether an earlier one already stands for it.
#pragma once

#include <cstdint>

#include "engine/search/candidate.h"
#include "engine/search/position_scorer.h"
#include "engine/search/search_context.h"
#include "engine/search/sub_pixel.h"

namespace kov::pat {

// The scores of one model in one box of positions.
struct ScoredBox {
  const SearchContext& search;
  int level = 0;
  int64_t modelIndex = kOnlyModel;
  ScoreMap map;
  PixelPoint origin;  // the position of the map's first element
  PixelSize margins;
  Point2D topPeak;  // that of the candidate whose box this is; the top level's peaks are their own
  // Whether pruning scored the map, which then holds kPrunedScore where it skipped a position. Only the top level may
  // be pruned.
  bool hasSkips = false;
  // The sums of the elements that the climb scored, where it keeps them.
  const KeptSums* kept = nullptr;

  const LevelParams& Params() const { return search.plan.levels[level].params; }
  // The least element that is a score.
  RawScore LeastScore() const { return hasSkips ? kPrunedScore + 1 : 1; }
  // Where the model lies on the level, for a fit beside its edges.
  LevelPlacement Placement() const;
  // A new candidate on the element itself, and the same refined as far as the level asks for.
  CandidateRecord CandidateAt(const MapPeak& peak) const;
  CandidateRecord RefinedCandidateAt(const MapPeak& peak) const;
};

// False if the search has a region for position checks that maps the peak outside its image.
bool CheckCandidatePosition(const ScoredBox& scores, const MapPeak& peak);

// Both drop a peak that fails the position check, and reject one below the level's least score. They compare it only
// with the candidates of its own model.

// Records a local maximum of a thorough climb. It may take the place of a near candidate, or be absorbed by one.
void RecordPeak(const ScoredBox& scores, const MapPeak& peak, CandidateList& list);
// Records the end of an ordinary climb. It retires the near candidates that are worse, or is absorbed by a better one.
void RecordPeakForModel(const ScoredBox& scores, const MapPeak& peak, bool climbConverged, CandidateList& list);

}  // namespace kov::pat
