// Resampling one 8-bit image into another.
#pragma once

#include "host/api/image_processing.h"
#include "host/geometry/homography.h"
#include "host/images/view.h"

namespace kov::host {

// What becomes of destination pixels that map outside the source.
enum class Border { kZero, kUntouched, kRepeatEdge };

struct WarpJob {
  View source;
  View destination;  // must not overlap the source
  Homography toSource;
  Interpolation interpolation = Interpolation::kNearest;
  Border border = Border::kZero;
};

void Warp(const WarpJob& job);

}  // namespace kov::host
