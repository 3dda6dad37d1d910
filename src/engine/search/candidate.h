// Candidates: places at which a model may lie, each at one level of the pyramids.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/model/model_pyramid.h"
#include "engine/search/search_plan.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/geometry/point2d.h"

namespace kov::pat {

// The model index of the candidates of a search for one model.
inline constexpr int64_t kOnlyModel = -1;

// A candidate's box reaches this far to each side of its peak.
inline constexpr int64_t kCandidateReach = 2;

enum class CandidateState {
  kNew,       // found, and waiting for its turn to be carried down
  kToSearch,  // to be carried down in this pass
  kSearched,
  kRetired,  // a better candidate lies too near
};

// Positions are those of the model's centre pixel, scores in percent.
struct CandidateRecord {
  // The box and the refined position move with the candidate from level to level.
  PositionBox box;
  Point2D position;
  double score = 0;

  // The whole pixel at which it was found, and its score there.
  Point2D peak;
  double peakScore = 0;

  // The peak of the top level from which its descent started.
  Point2D topPeak;

  CandidateState state = CandidateState::kNew;
  int64_t modelIndex = kOnlyModel;
  bool climbConverged = false;  // its climb ended on a local maximum, without a scan of the whole box
  bool peakFits = false;        // the model's cared pixels lie wholly inside its level at the peak
};

// The candidates of one level.
struct CandidateList {
  CandidateList();

  // Of the candidates that are not retired.
  int64_t certaintyCount = 0;
  int64_t acceptanceCount = 0;
  DynArray<CandidateRecord> candidates;
  CandidateRecord bestRejected;  // the best peak that did not become a candidate; none while its score is 0
  // Peaks that a candidate's neighbourhood hid, each marked with that candidate's peak as its top peak. Only the top
  // level keeps them, and only those that lie beyond the box in which the candidate's descent looks.
  DynArray<CandidateRecord> cleared;

  void Add(const CandidateRecord& candidate, const LevelParams& thresholds);
  // These two take a candidate of this list.
  void Replace(CandidateRecord& old, const CandidateRecord& candidate, const LevelParams& thresholds);
  void Retire(CandidateRecord& candidate, const LevelParams& thresholds);
  void Reject(const CandidateRecord& peak);

  // Takes over the other's candidates, cleared peaks and counts, but not its best rejected peak.
  void AddAll(const CandidateList& other);
  // Best first. Equal candidates keep their order.
  void SortByScore();

 private:
  void Count(const CandidateRecord& candidate, const LevelParams& thresholds, int64_t change);
};

// Indexed by level.
using CandidateLists = std::vector<CandidateList>;

inline CandidateLists InitLevelCandidateLists(int top) { return CandidateLists(top + 1); }

// Negative when `a` has the higher score, 0 for equal ones.
inline int CompareCandidateScore(const CandidateRecord& a, const CandidateRecord& b) {
  if (a.score > b.score) return -1;
  return a.score == b.score ? 0 : 1;
}

// Whether `b` lies at about the place of `a` with at least half its score; typically another model found it.
bool IsNearDuplicate(const CandidateRecord& a, const CandidateRecord& b);
// The most near duplicates that are taken along with one candidate of a pooled search.
inline constexpr int64_t kMaxNearDuplicates = 7;

// Whether the whole pixels of an offset lie within the tolerance, in both directions.
bool IsWithinTolerance(Point2D offset, PixelSize tolerance);

}  // namespace kov::pat
