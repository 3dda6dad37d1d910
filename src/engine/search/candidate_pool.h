// The top level of a search in which several models compete for one result.
#pragma once

#include "engine/search/candidate.h"
#include "engine/search/search_context.h"

namespace kov::pat {

// Fills the empty list of the top level with the best peaks of all models, best first. Fails with kNoMemory.
Status PoolTopLevelCandidates(const SearchContext& search, CandidateList& top);

// Moves the best 100 candidates of the store to the empty list of the top level; if the model's number mode says so,
// as many as reach the acceptance score instead. Each takes its near duplicates along, so that the finer levels can
// decide between the models. The model's peak limit holds for the whole list.
void SortAndLimitCandidates(CandidateList& store, const ModelRecord& model, CandidateList& top);

}  // namespace kov::pat
