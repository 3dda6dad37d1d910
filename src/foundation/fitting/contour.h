// What the curve fits have in common: runs of contour points, and the head of a result.
//
// Every fit takes a scale, by which it divides the lengths and positions that it reports. It fails for a range that
// is empty or lies outside the points, and for points that are not finite.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "foundation/containers/dyn_array.h"
#include "foundation/geometry/point2d.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

using PointArray = DynArray<Point2D>;

inline Point2D* PointArrayElementAt(PointArray& points, int64_t index) { return points.ElementAt(index); }

inline constexpr double kNoFit = std::numeric_limits<double>::max();
// What a weighted fit returns when its weights add up to 0.
inline constexpr double kNoWeight = -1;

struct FitResult {
  bool succeeded = false;
  double error = kNoFit;
};

// Visits start, start + step, ... up to and including end. Unless start is below end, the range runs to the end of
// the points and begins again at index 0, so start = end covers a closed contour and may visit that point twice.
struct CyclicRange {
  static constexpr int64_t kLastPoint = -1;

  int64_t start = 0;
  int64_t end = kLastPoint;
  int64_t step = 1;
};

// The step must be at least 1.
int64_t CountRangePoints(const PointArray& points, const CyclicRange& range);

struct WeightedPoint {
  Point2D point;
  double weight = 1;
};

// The weighted second moments of points about their centroid.
struct Scatter {
  double weight = 0;
  Point2D centroid;
  double xx = 0;
  double xy = 0;
  double yy = 0;

  static Scatter Of(std::span<const WeightedPoint> points);

  double Determinant() const { return xx * yy - xy * xy; }
  // False for points that lie on one line to within rounding, or are not finite.
  bool SpansPlane() const;
  // The vector that the matrix of the moments maps to `image`.
  Point2D Solve(Point2D image) const;
};

// The points that a range visits.
struct ContourRun {
  std::vector<WeightedPoint> visited;  // empty when there is nothing to fit
  Point2D first;                       // at the range's start
  Point2D middle;                      // halfway to its end, counted from index 0 if it wraps
  Point2D last;                        // at its end, even if the step passes over it

  // Weight i belongs to point i.
  static ContourRun Of(const PointArray& points, CyclicRange range, const Vector* weights = nullptr);
};

}  // namespace kov::pat
