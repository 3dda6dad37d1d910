// The first stage of an angle search: one search of the whole window for each step of the range.
#pragma once

#include "engine/angle/angle_search_context.h"

namespace kov::pat {

// Merges what each step finds into `found`, and stops early once as many occurrences as are wanted have reached the
// certainty. Each step overwrites the occurrences of `scratch`, and all share the target's pyramid in its cache.
// Returns false, after a report, if it had to stop for want of a child.
[[nodiscard]] bool SearchCoarseSteps(const AngleSearchContext& search, ResultRecord& scratch,
                                     AngleCandidateList& found);

}  // namespace kov::pat
