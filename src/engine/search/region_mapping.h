// The way back from the buffer that is searched to the image whose region it stands for.
#pragma once

#include <cstdint>

#include "foundation/geometry/affine2d.h"
#include "foundation/geometry/angles.h"
#include "foundation/geometry/point2d.h"

namespace kov::pat {

struct Pose {
  Point2D position;
  double angle = 0;  // in degrees
};

// Searches take it by pointer, and null when the image has no region in use.
struct RegionMapping {
  Affine2D transform;      // from the searched buffer to the image
  double angleOffset = 0;  // the region's angle, in degrees
  int64_t imageWidth = 0;
  int64_t imageHeight = 0;

  Point2D MapPoint(Point2D point) const { return transform.Apply(point); }

  // Takes at most one turn off the sum.
  double MapAngle(double angle) const {
    const double sum = angle + angleOffset;
    if (sum >= kDegreesPerTurn) return sum - kDegreesPerTurn;
    return sum <= -kDegreesPerTurn ? sum + kDegreesPerTurn : sum;
  }

  Pose MapPose(Pose pose) const { return {MapPoint(pose.position), MapAngle(pose.angle)}; }

  // Whether a point of the searched buffer lies within the image.
  bool MapsIntoImage(Point2D point) const {
    const Point2D mapped = MapPoint(point);
    return mapped.x >= 0 && mapped.x <= static_cast<double>(imageWidth - 1) && mapped.y >= 0 &&
           mapped.y <= static_cast<double>(imageHeight - 1);
  }
};

}  // namespace kov::pat
