// Draws models and occurrences with the host's graphics. `what` is a sum of K_DRAW_ values; failures are reported.
#pragma once

#include <cstdint>

#include "engine/objects/pat_object.h"
#include "host/host_api.h"

namespace kov::pat {

struct DrawTarget {
  KovId context = K_DEFAULT;   // the graphics context, which holds the colour
  KovId destination = K_NULL;  // an image or a graphic list
};

// With its top-left pixel at `origin`. Its pixels and don't-care pixels need an image to be drawn into.
void DrawModel(const DrawTarget& target, KovId model, PixelPoint origin, int64_t what);

// The occurrence with this index, or all for K_DEFAULT.
void DrawOccurrences(const DrawTarget& target, const PatObject& result, int64_t index, int64_t what);

}  // namespace kov::pat
