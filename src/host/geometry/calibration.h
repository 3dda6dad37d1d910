#pragma once

#include "host/geometry/homography.h"

namespace kov::host {

// A value that images and results keep their own copies of.
struct Calibration {
  KovId source = K_NULL;  // the application's object that it was copied from
  Homography toWorld;
  Homography toPixel;

  // The same world, seen from pixel coordinates that start at `origin`.
  Calibration SeenFrom(PixelPoint origin) const {
    const auto x = static_cast<double>(origin.x);
    const auto y = static_cast<double>(origin.y);
    return {source, toWorld * Homography::Translation(x, y), Homography::Translation(-x, -y) * toPixel};
  }
};

}  // namespace kov::host
