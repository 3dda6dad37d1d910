// The pyramid of a model that is a turned copy of an image region.
#pragma once

#include "engine/model/model_pyramid.h"
#include "host/host_api.h"
#include "kernels/status.h"

namespace kov::pat {

// Fills level 0, which must be the only level, with the region turned about its centre, and adds the coarser levels for
// as long as the region can be halved. Every level gets its care mask, sums and 16-bit copies. Fails with kNoMemory.
Status BuildRotatedLevels(KovId source, KovId careImage, const PixelRect& region, double angle, ModelPyramid& pyramid);

}  // namespace kov::pat
