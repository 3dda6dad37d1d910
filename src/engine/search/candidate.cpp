/*
 * Keeps a level's candidates in step with two running counts, which the descent reads to decide
 * whether to carry down more. Adding, replacing and retiring adjust the counts by the score a
 * record holds at that moment, so a list needs the same thresholds in each call, and a score
 * written directly leaves its counts stale. Sorting leaves the counts alone.
 */
#include "engine/search/candidate.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace kov::pat {

// Most lists hold a few candidates, and a new block constructs all its records: the first holds four, and each
// growth doubles.
CandidateList::CandidateList() {
  constexpr int64_t kGrowStep = 4;
  candidates.SetGrowStep(kGrowStep);
  candidates.SetGrowthFactor(2);
  cleared.SetGrowStep(kGrowStep);
  cleared.SetGrowthFactor(2);
}

void CandidateList::Add(const CandidateRecord& candidate, const LevelParams& thresholds) {
  candidates.Append(candidate);
  Count(candidate, thresholds, 1);
}

void CandidateList::Replace(CandidateRecord& old, const CandidateRecord& candidate, const LevelParams& thresholds) {
  // The old score must leave the counts before it is overwritten: with acceptance at 60, replacing
  // 55 by 70 raises acceptanceCount by one.
  Count(old, thresholds, -1);
  // The slot keeps its progress, so ReactivateCandidates does not pick a searched candidate again.
  const CandidateState state = old.state;
  old = candidate;
  old.state = state;
  Count(old, thresholds, 1);
}

void CandidateList::Retire(CandidateRecord& candidate, const LevelParams& thresholds) {
  if (candidate.state == CandidateState::kRetired) return;
  // Must run before the score is cleared, since Count looks at the score.
  Count(candidate, thresholds, -1);
  candidate.score = candidate.peakScore = 0;
  candidate.state = CandidateState::kRetired;
}

void CandidateList::Reject(const CandidateRecord& peak) {
  // Of equal peaks the first stays.
  if (peak.score > bestRejected.score) bestRejected = peak;
}

void CandidateList::AddAll(const CandidateList& other) {
  candidates.AppendAll(other.candidates);
  cleared.AppendAll(other.cleared);
  // Added without recounting, so both lists must have used equal thresholds.
  certaintyCount += other.certaintyCount;
  acceptanceCount += other.acceptanceCount;
}

void CandidateList::SortByScore() {
  const auto isHigher = [](const CandidateRecord& a, const CandidateRecord& b) {
    return CompareCandidateScore(a, b) < 0;
  };
  // A stable sort leaves a sorted list as it is, and a list is often sorted already.
  if (std::is_sorted(candidates.begin(), candidates.end(), isHigher)) return;
  // A record is large: the merges move only the indices, and each record then moves twice.
  std::vector<int64_t> order(candidates.Count());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, [&](int64_t a, int64_t b) { return isHigher(candidates[a], candidates[b]); });
  std::vector<CandidateRecord> sorted;
  sorted.reserve(order.size());
  for (const int64_t index : order) sorted.push_back(candidates[index]);
  // Sorted copies are written back last, as moving records in place would overwrite some still to
  // be read.
  std::ranges::copy(sorted, candidates.begin());
}

void CandidateList::Count(const CandidateRecord& candidate, const LevelParams& thresholds, int64_t change) {
  if (thresholds.acceptance <= candidate.score) acceptanceCount += change;
  if (thresholds.certainty <= candidate.score) certaintyCount += change;
}

bool IsNearDuplicate(const CandidateRecord& a, const CandidateRecord& b) {
  constexpr int64_t kMaxDistance = 4;
  constexpr double kMinScoreRatio = 0.5;
  const auto isNear = [](int64_t first, int64_t second) { return std::abs(first - second) <= kMaxDistance; };
  // The test for a positive score comes first and guards this division. The order of arguments
  // matters: 80 against 39 gives 0.49 and fails, 39 against 80 passes.
  return a.score > 0 && isNear(a.box.x0, b.box.x0) && isNear(a.box.y0, b.box.y0) && isNear(a.box.x1, b.box.x1) &&
         isNear(a.box.y1, b.box.y1) && b.score / a.score >= kMinScoreRatio;
}

bool IsWithinTolerance(Point2D offset, PixelSize tolerance) {
  // With a tolerance of 2, an offset of -2.9 passes and 3.0 does not.
  return Truncate(std::abs(offset.x), Overflow::kSaturate) <= tolerance.width &&
         Truncate(std::abs(offset.y), Overflow::kSaturate) <= tolerance.height;
}

}  // namespace kov::pat
