// The windows that passed their trial, and their ranking.
#pragma once

#include <span>
#include <vector>

#include "host/host_api.h"

namespace kov::pat {

struct AutoModelCandidate {
  double weightedScore = 0;
  PixelPoint corner;  // top-left, in the reduced image
};

// Appends the candidate, unless it lies less than a grid step beyond a recorded one in both directions; the first such
// one is then replaced if it scores less. The distances are signed, so a window of the grid's closing row competes
// with every window of the row before that is not a step or more to its left.
void RecordCandidate(std::vector<AutoModelCandidate>& candidates, const AutoModelCandidate& candidate,
                     PixelSize gridStep);

// Swaps the first of the highest-scoring candidates to the front, if its score is above 0.
void MoveBestCandidateFirst(std::span<AutoModelCandidate> candidates);

}  // namespace kov::pat
