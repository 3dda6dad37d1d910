// Carrying candidates from a level to the finer ones.
#pragma once

#include "engine/search/candidate.h"
#include "engine/search/search_context.h"

namespace kov::pat {

// Carries a candidate to the next finer level, and keeps it within that level's window. Coordinates double, plus a
// parity offset, because model levels are centred binomial reductions while target levels are 2 x 2 means. `origin`
// is where the coarser level's corner lies in the finer one.
void PromoteCandidate(CandidateRecord& candidate, const LevelRecord& finer, const LevelWindow& window,
                      PixelPoint origin);

// The same, from the level above `level` to it, for a model of a search.
void PromoteCandidate(const SearchContext& search, int64_t modelIndex, int level, CandidateRecord& candidate);

// From `level` all the way to the target's own pixels.
void PromoteToFullSize(const SearchContext& search, int level, CandidateRecord& candidate);
void PromoteCandidateList(const SearchContext& search, int level, CandidateList& list);

}  // namespace kov::pat
