// The start of a search: every position of the top level is scored, and the peaks become candidates.
#pragma once

#include <cstdint>

#include "engine/search/candidate.h"
#include "engine/search/search_context.h"

namespace kov::pat {

// Both add to the list, and fail with kNoMemory.

// For one model of the search, or for kOnlyModel.
Status SearchTopLevel(const SearchContext& search, int64_t modelIndex, CandidateList& list);

// For all models at once, which share the target's window sums. None may have don't-care pixels at that level, and
// only positive correlation scores. The candidates come in the order of the models, however many workers there are.
Status SearchLevelMultiModel(const SearchContext& search, CandidateList& store);

}  // namespace kov::pat
