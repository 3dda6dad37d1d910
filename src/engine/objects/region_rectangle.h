// Reads the rectangle to which an image's region limits a search.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/geometry/rotated_rect.h"
#include "host/host_api.h"

namespace kov::pat {

// Whether the image has a region, and searches are to obey it.
bool HasRegionInUse(KovId image);

// Whether a rectangle at this angle, in degrees, is taken as upright.
bool IsUpright(double angle, double tolerance);

// The region's one filled rectangle in the image's own pixels, with (x, y) at the corner that is top left before the
// turn. One that is upright within the tolerance is placed as if it were not turned at all. Nothing, after a report,
// if the region is anything else or its units cannot be converted.
std::optional<RotatedRect> ReadRegionRectangle(KovId image, double uprightTolerance);

// False, after a report, for a graphic in world units that prefers a fixture of its own to the image's calibration.
bool CheckRegionFixture(KovId list, int64_t index);

}  // namespace kov::pat
