// The search with an overscan model.
//
//   coarse search       all coarse sub-models compete for the candidates, down to quarter resolution
//   turning             the image round a candidate is turned so that it lies amid the fine angles
//   fine_angle_search   the best fine angle and its neighbours, at full resolution
//   fine_interpolation  the pose between them
//   overscan_results    those within range and window, best first
#pragma once

#include "engine/overscan/overscan_model.h"
#include "engine/overscan/overscan_results.h"
#include "engine/search/find.h"

namespace kov::pat {

// Gives the occurrences that reach the acceptance, with the reference point in the image's own coordinates and the
// angle within [0, 360]. Of the options it takes the path flags and the position check; of the result, which it does
// not write, whether to keep sums and how to cache. The model must be prepared. Failures are reported.
OverscanResults FindOccurrences(KovId image, const OverscanModel& model, const FindOptions& options,
                                const ResultRecord& result);

}  // namespace kov::pat
