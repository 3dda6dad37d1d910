// The occurrences of an overscan search, from the refinement to the order in which they are reported.
#pragma once

#include <vector>

#include "engine/objects/angle_candidate_list.h"
#include "engine/overscan/overscan_model.h"
#include "engine/search/region_mapping.h"

namespace kov::pat {

struct OverscanOccurrence {
  Pose pose;
  double score = 0;
  OccurrenceSums sums;
};

using OverscanResults = std::vector<OverscanOccurrence>;

// Only what was found is kept, so there is nothing to mark as not found.
inline void ResetAngleResults(OverscanResults& results) { results.clear(); }

// Removes those whose angle lies outside the model's range by more than its accuracy, or whose position lies outside
// its search window. Angles must be within [0, 360].
void FilterAngleResults(const OverscanModel& model, OverscanResults& results);

inline bool CompareScoresDescending(const OverscanOccurrence& a, const OverscanOccurrence& b) {
  return a.score > b.score;
}

// Removes those that score below the threshold, and puts the best first. Equal scores keep their order.
void SortAngleResults(OverscanResults& results, double threshold);

}  // namespace kov::pat
