// The angles at which an overscan model has its sub-models.
#pragma once

#include "engine/overscan/overscan_record.h"

namespace kov::pat {

// Spreads the coarse angles evenly over the range, at most `step` apart, so that no angle of the range is further than
// half a step from one of them.
void ComputeCoarseAngleSteps(OverscanAngleSettings& settings, double step);

// Spreads the fine angles over one coarse step to either side of the nominal angle, or over the whole of a narrow
// range. They lie close enough for interpolation to reach the accuracy.
void ComputeFineAngleSteps(OverscanAngleSettings& settings, double accuracy);

}  // namespace kov::pat
