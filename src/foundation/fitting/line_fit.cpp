/*
 * Fits a line by taking the direction in which the points scatter least as its normal. Both public
 * fits gather a run and pass it to one shared routine, which works from the centroid and second
 * moments; only the unweighted one then separates ends that coincide.
 */
#include "foundation/fitting/line_fit.h"

#include <cmath>

namespace kov::pat {
namespace {

double SmallerEigenvalue(const Scatter& scatter) {
  // The moments 5, 4 and 5 for xx, xy and yy give (10 - 8) / 2 = 1.
  return (scatter.xx + scatter.yy - std::hypot(scatter.xx - scatter.yy, 2 * scatter.xy)) / 2;
}

// From whichever row of the shifted matrix is further from zero.
double EigenvectorAngle(const Scatter& scatter, double eigenvalue) {
  const double a = scatter.xx - eigenvalue;
  const double b = scatter.yy - eigenvalue;
  return a * a > b * b ? std::atan2(a, -scatter.xy) : std::atan2(-scatter.xy, b);
}

double FitLineToRun(LineFitResult& result, const ContourRun& run, double scale) {
  result = {};
  if (run.visited.empty()) return kNoFit;
  const Scatter scatter = Scatter::Of(run.visited);
  if (scatter.weight == 0) return kNoWeight;
  const double squaredDistances = SmallerEigenvalue(scatter);
  // Rounding can push the eigenvalue of nearly collinear points just below 0, hence the absolute
  // value.
  const double error = std::sqrt(std::abs(squaredDistances / scatter.weight)) / scale;
  if (!std::isfinite(error)) return kNoFit;

  const double angle = EigenvectorAngle(scatter, squaredDistances);
  const Point2D normal{std::cos(angle), std::sin(angle)};
  const auto project = [&](Point2D point) {
    return (point - Dot(point - scatter.centroid, normal) * normal).DivideBy(scale);
  };
  // Written only once the error is known to be finite; until then the result stays cleared.
  result = {{true, error}, normal, Dot(normal, scatter.centroid) / scale, project(run.first), project(run.last), angle};
  return error;
}

}  // namespace

double FitLine(LineFitResult& result, const PointArray& points, double scale, const CyclicRange& range) {
  const double error = FitLineToRun(result, ContourRun::Of(points, range), scale);
  // The normal has unit length, so its perpendicular moves the end by exactly 1.
  if (result.firstEnd == result.secondEnd) result.secondEnd.Add(result.normal.Perpendicular());
  return error;
}

double FitLineWeighted(LineFitResult& result, const PointArray& points, const Vector& weights, double scale,
                       const CyclicRange& range) {
  return FitLineToRun(result, ContourRun::Of(points, range, &weights), scale);
}

}  // namespace kov::pat
