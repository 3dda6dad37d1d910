/*
 * Thins the scored windows to one per neighbourhood while the list grows, then brings the
 * strongest to the front without sorting the others.
 */
#include "engine/auto_model/candidates.h"

#include <algorithm>
#include <utility>

namespace kov::pat {

void RecordCandidate(std::vector<AutoModelCandidate>& candidates, const AutoModelCandidate& candidate,
                     PixelSize gridStep) {
  const auto neighbour = std::ranges::find_if(candidates, [&](const AutoModelCandidate& recorded) {
    return candidate.corner.x - recorded.corner.x < gridStep.width &&
           candidate.corner.y - recorded.corner.y < gridStep.height;
  });
  // A replacement brings its own corner along, so later candidates are measured from that one.
  if (neighbour == candidates.end()) {
    candidates.push_back(candidate);
  } else if (candidate.weightedScore > neighbour->weightedScore) {
    *neighbour = candidate;
  }
}

void MoveBestCandidateFirst(std::span<AutoModelCandidate> candidates) {
  const auto best = std::ranges::max_element(candidates, {}, &AutoModelCandidate::weightedScore);
  // An empty span gives end(), so front() is not touched. Scores 3, 9, 5 become 9, 3, 5.
  if (best != candidates.end() && best->weightedScore > 0) std::swap(candidates.front(), *best);
}

}  // namespace kov::pat
