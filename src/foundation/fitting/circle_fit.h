// Algebraic least-squares circles through a run of points.
#pragma once

#include <array>
#include <limits>
#include <optional>

#include "foundation/fitting/contour.h"

namespace kov::pat {

// The error is the root mean square of (squared distance from the centre - squared radius), before any radius limit,
// divided once by the scale.
struct CircleFitResult : FitResult {
  double radius = 0;
  Point2D centre;
  // The arc between the range's ends that holds its middle point, in radians: 0 <= startAngle <= endAngle.
  double startAngle = 0;
  double endAngle = 0;
};

struct CircleConstraints {
  // The circle passes through both, unless they coincide. In the units of the points.
  std::optional<std::array<Point2D, 2>> fixedPoints;
  // In the units of the result. A circle beyond a limit is scaled about the points' centroid.
  double minRadius = 0;
  double maxRadius = std::numeric_limits<double>::max();
};

// Returns the error: kNoFit for collinear points, and for fixed points that a limited radius cannot span.
double FitCircle(CircleFitResult& result, const PointArray& points, double scale = 1, const CyclicRange& range = {},
                 const CircleConstraints& constraints = {});

// Returns the error, or kNoWeight. The weighted squares are divided by the number of points, not by their weight.
double FitCircleWeighted(CircleFitResult& result, const PointArray& points, const Vector& weights, double scale = 1,
                         const CyclicRange& range = {});

}  // namespace kov::pat
