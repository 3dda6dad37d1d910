// The best places of a whole score map.
#pragma once

#include "engine/search/candidate.h"
#include "engine/search/peak_recording.h"

namespace kov::pat {

// Takes the highest score, clears the map round it, and so on; of equal scores, the first in row order. It goes on
// while the scores reach the level's least, and in any case until it has as many peaks as occurrences are wanted. Past
// that number, a sharp drop in score or the plan's cap ends it. Above the last level, in a search for a number of
// occurrences, the list's cleared peaks take the local maxima that a peak clears beyond the box of its descent.
void ExtractScoreMapPeaks(const ScoredBox& scores, CandidateList& list);

}  // namespace kov::pat
