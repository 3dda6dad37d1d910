// The straight line with the least sum of squared distances from a run of points.
#pragma once

#include "foundation/fitting/contour.h"

namespace kov::pat {

// The line of all p with Dot(normal, p) = distance. The error is the root mean square of the points' distances.
struct LineFitResult : FitResult {
  Point2D normal;  // of unit length
  double distance = 0;
  Point2D firstEnd;  // the projections of the range's first and last point
  Point2D secondEnd;
  double normalAngle = 0;  // radians
};

// Returns the error. Where the two ends coincide, the second is moved along the line by 1.
double FitLine(LineFitResult& result, const PointArray& points, double scale = 1, const CyclicRange& range = {});

// Returns the error, or kNoWeight. Ends that coincide stay so.
double FitLineWeighted(LineFitResult& result, const PointArray& points, const Vector& weights, double scale = 1,
                       const CyclicRange& range = {});

}  // namespace kov::pat
