/*
 * Collects the points of a cyclic range with their weights, and reduces them to a centroid and
 * second moments for the fits. The range includes both ends and wraps past the last point unless
 * its start is below its end. An invalid range, too few weights or a value that is not finite
 * gives an empty run.
 */
#include "foundation/fitting/contour.h"

#include <cmath>

namespace kov::pat {
namespace {

// Of the determinant to the squared trace; a little above what rounding leaves for collinear points.
constexpr double kMinScatterRatio = 1e-14;

// Both ends count: from 2 to 9 in steps of 3 visits 2, 5 and 8, and 7 / 3 + 1 = 3.
int64_t CountSteps(int64_t from, int64_t to, int64_t step) { return to < from ? 0 : (to - from) / step + 1; }

}  // namespace

int64_t CountRangePoints(const PointArray& points, const CyclicRange& range) {
  if (range.start < range.end) return CountSteps(range.start, range.end, range.step);
  // After the wrap the steps restart at index 0: of 6 points, start 3, end 2 and step 2 visit 3,
  // 5, 0 and 2.
  return CountSteps(range.start, points.LastIndex(), range.step) + CountSteps(0, range.end, range.step);
}

Scatter Scatter::Of(std::span<const WeightedPoint> points) {
  Scatter scatter;
  for (const auto& [point, weight] : points) {
    scatter.weight += weight;
    scatter.centroid.Add(weight * point);
  }
  scatter.centroid.DivideBy(scatter.weight);
  for (const auto& [point, weight] : points) {
    const Point2D offset = point - scatter.centroid;
    scatter.xx += weight * offset.x * offset.x;
    scatter.xy += weight * offset.x * offset.y;
    scatter.yy += weight * offset.y * offset.y;
  }
  return scatter;
}

// Both sides scale alike with the units and the weights, so the test depends on shape alone.
// Coincident points fail, as 0 > 0 is false.
bool Scatter::SpansPlane() const { return Determinant() > kMinScatterRatio * (xx + yy) * (xx + yy); }

Point2D Scatter::Solve(Point2D image) const {
  return Point2D{image.x * yy - image.y * xy, image.y * xx - image.x * xy}.DivideBy(Determinant());
}

ContourRun ContourRun::Of(const PointArray& points, CyclicRange range, const Vector* weights) {
  if (range.end == CyclicRange::kLastPoint) range.end = points.LastIndex();
  const auto isIndex = [&](int64_t index) { return index >= 0 && index < points.Count(); };
  if (!isIndex(range.start) || !isIndex(range.end) || range.step < 1) return {};
  if (weights && weights->Count() < points.Count()) return {};

  const bool wraps = range.start >= range.end;
  // In a wrapped range this is halfway between index 0 and the end, so it still lies on the run.
  const int64_t middle = ((wraps ? 0 : range.start) + range.end) / 2;
  ContourRun run{{}, points[range.start], points[middle], points[range.end]};
  const int64_t count = CountRangePoints(points, range);
  const int64_t beforeWrap = wraps ? CountSteps(range.start, points.LastIndex(), range.step) : count;
  run.visited.reserve(count);
  for (int64_t k = 0; k < count; ++k) {
    const int64_t index = k < beforeWrap ? range.start + k * range.step : (k - beforeWrap) * range.step;
    const double weight = weights ? (*weights)[index] : 1;
    if (!IsFinite(points[index]) || !std::isfinite(weight)) return {};
    run.visited.push_back({points[index], weight});
  }
  // The steps may pass over the middle and the last point, so the loop has not necessarily checked
  // them.
  return IsFinite(run.middle) && IsFinite(run.last) ? run : ContourRun();
}

}  // namespace kov::pat
