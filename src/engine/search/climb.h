// Following the scores uphill from where a candidate arrives at a level.
#pragma once

#include <cstdint>

#include "engine/search/candidate.h"
#include "engine/search/peak_recording.h"
#include "engine/search/position_scorer.h"

namespace kov::pat {

// The longest side of a candidate's box after it has been promoted.
inline constexpr int64_t kMaxClimbBoxSide = 4 * kCandidateReach + 1;

// Both start at an element of a map without scores, of at most that size, and record what they find in the list.

// Takes up to two steps to the best neighbour. On a level that scores every second pixel, a climb that stops where it
// started also looks two positions along the ridge through it, and climbs on from there if that scores more. If the
// score is still rising then, the whole box is scanned.
void ClimbToPeak(const PositionScorer& scorer, const ScoredBox& scores, PixelPoint start, CandidateList& list);
// Follows every position that was the best so far when it was scored, to each local maximum that they lead to.
void ClimbThoroughly(const PositionScorer& scorer, const ScoredBox& scores, PixelPoint start, CandidateList& list);

}  // namespace kov::pat
