// The end of a search: the candidates of the last level become the occurrences of a result that has been reset.
#pragma once

#include "engine/search/candidate.h"
#include "engine/search/result_record.h"
#include "engine/search/search_context.h"

namespace kov::pat {

// Both report, best first, the candidates that reach the acceptance score, as many as are wanted and the result holds.
// They also note the levels used and the best candidate left out. When all occurrences are wanted and the result
// cannot hold them, it is filled and the status is kInvalidParameter.

// For one model. Working out the sums that a result may keep can fail with kNoMemory.
Status FinishCandidates(const SearchContext& search, CandidateList& list, ResultRecord& result);

// For several: of the candidates that lie within the margins of each other, only the best is reported.
Status FinishPooledCandidates(const SearchContext& search, CandidateList& list, ResultRecord& result);

}  // namespace kov::pat
