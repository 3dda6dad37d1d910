// The top level of a search in which several models compete for one result.
#pragma once

#include "engine/search/candidate.h"
#include "engine/search/search_context.h"

namespace kov::pat {

// The candidates of a search for several models: the store that takes the peaks of every model at the top level, and
// the lists of the search's levels.
struct PooledCandidates {
  CandidateList store;
  CandidateLists levels;
};

// All empty. The store grows by room for 100 peaks of each model, so that most top levels fill it in one block.
PooledCandidates InitCandidateStore(int top, int64_t modelCount);

// Fills the empty store with the peaks of all models and the empty list of the top level with the best of them, best
// first. Fails with kNoMemory.
Status PoolTopLevelCandidates(const SearchContext& search, CandidateList& store, CandidateList& top);

// Moves the best 100 candidates of the store to the empty list of the top level; if the model's number mode says so,
// as many as reach the acceptance score instead. Each takes its near duplicates along, so that the finer levels can
// decide between the models. The model's peak limit holds for the whole list. The top list also takes over the
// store's cleared peaks; the store keeps its order, and its taken candidates are marked searched.
void SortAndLimitCandidates(CandidateList& store, const ModelRecord& model, CandidateList& top);

}  // namespace kov::pat
