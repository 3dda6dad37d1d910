// Following the scores uphill from where a candidate arrives at a level.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/search/candidate.h"
#include "engine/search/peak_recording.h"
#include "engine/search/position_scorer.h"

namespace kov::pat {

// The longest side of a candidate's box after it has been promoted.
inline constexpr int64_t kMaxClimbBoxSide = 4 * kCandidateReach + 1;

// Where the climbs in one box start: one or two elements, the first of them where the candidate lies.
struct ClimbStartList {
  std::array<PixelPoint, 2> points;
  int64_t count = 1;
  // A climb to the highest peak climbs from the second start only where the first one ends below this score in
  // percent; a thorough climb climbs from both.
  double secondOnlyBelow = kFullScorePercent + 1;
  // The elements of the box at which the model lies wholly inside its level, where it does so at few places of the
  // level. The highest of them is a start too: a climb to the highest peak climbs from it where the climbs before end
  // below 70 % and it scores higher than where they ended.
  std::optional<PositionBox> fewPlaces;

  std::span<const PixelPoint> Points() const { return {points.data(), static_cast<size_t>(count)}; }
};

// Both climb from each start over a map without scores, of at most that size, and record what they find in the list.

// Takes up to two steps to the best neighbour. On a level that scores every second pixel, a climb that stops where it
// started also looks two positions along the ridge through it, and climbs on from there if that scores more. If the
// score is still rising then, the whole box is scanned. Only the highest peak that the climbs reach is recorded, the
// first start's of equal ones.
void ClimbToPeak(const PositionScorer& scorer, const ScoredBox& scores, const ClimbStartList& starts,
                 CandidateList& list);
// Follows every position that was the best so far when it was scored, to each local maximum that they lead to.
void ClimbThoroughly(const PositionScorer& scorer, const ScoredBox& scores, const ClimbStartList& starts,
                     CandidateList& list);

}  // namespace kov::pat
