// The second stage of an angle search: from the angle of a coarse step to the accuracy asked for.
#pragma once

#include "engine/angle/angle_search_context.h"

namespace kov::pat {

// Searches each occurrence of the coarse steps again with the model itself. Then it probes a third of the step to
// either side, from the best of the three a ninth, and so on, which reaches half a step in all. Every probe is merged
// into the list, which may end up out of order. The two probes of a round run side by side where there are workers.
void RefineOccurrences(const AngleSearchContext& search, AngleCandidateList& found);

}  // namespace kov::pat
