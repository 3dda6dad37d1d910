// Carrying the candidates of the top level down to the last one.
#pragma once

#include <cstdint>

#include "engine/search/candidate.h"
#include "engine/search/search_context.h"

namespace kov::pat {

// Marks the first `count` new candidates of the list to be searched, and with each up to `maxDuplicates` of its near
// duplicates. Returns whether there was any.
bool ReactivateCandidates(CandidateList& list, int64_t count, int64_t maxDuplicates);

// Lets each marked candidate of the level above climb to its peak at `level`. Fails with kNoMemory.
Status SearchPyramidLevel(const SearchContext& search, int level, CandidateList& from, CandidateList& to);

// Each pass takes only as many candidates down as occurrences are still missing, so the search ends as soon as enough
// of them have reached the certainty score. When the candidates are spent and occurrences are still missing, the peaks
// that a failed candidate of the top level cleared take its place. Fails with kNoMemory.
Status Descend(const SearchContext& search, CandidateLists& lists);

}  // namespace kov::pat
