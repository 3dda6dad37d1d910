#pragma once

#include "host/host_api.h"

namespace kov::pat {

// Writes how steep the edges of the sharpened source are round each pixel. Both images are 8-bit with one band. With
// Outside::kUntouched each filter leaves out the pixels at the border; otherwise it repeats them. False when the host
// has no memory.
bool BuildEdgeStrengthImage(KovId source, KovId destination, Outside border);

}  // namespace kov::pat
