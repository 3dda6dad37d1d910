/*
 * Fits an affine map in closed form: with the corners centred, each row of the linear part is a
 * separate least-squares problem with the same scatter matrix.
 */
#include "foundation/fitting/quad_fit.h"

#include <array>

#include "foundation/fitting/contour.h"

namespace kov::pat {
namespace {

constexpr int64_t kCornerCount = 4;
constexpr int64_t kPointCount = kCornerCount + 2;

Point2D PointAt(const Vector& data, int64_t index) { return {data[2 * index], data[2 * index + 1]}; }

void SubtractFromPoints(Vector& data, Point2D offset) {
  for (int64_t i = 0; i < kPointCount; ++i) {
    data[2 * i] -= offset.x;
    data[2 * i + 1] -= offset.y;
  }
}

}  // namespace

NumericStatus FitQuadToRectangle(Matrix& linear, Vector& data, Vector& translation, Point2D* centre) {
  std::array<WeightedPoint, kCornerCount> corners;
  for (int64_t i = 0; i < kCornerCount; ++i) corners[i].point = PointAt(data, i);
  const Scatter scatter = Scatter::Of(corners);
  const Point2D centroid = scatter.centroid;
  if (centre) *centre = centroid;
  SubtractFromPoints(data, centroid);
  // The scatter covers only the corners, so the two rectangle points need the second test.
  if (!scatter.SpansPlane() || !AllFinite(data)) return NumericStatus::kDegenerate;

  const auto sumOf = [&](int64_t i, int64_t j) { return PointAt(data, i) + PointAt(data, j); };
  const Point2D from = PointAt(data, kCornerCount);
  const Point2D to = PointAt(data, kCornerCount + 1);
  // Corners 0 and 3 share one target x, and 1 and 2 the other, so they are summed in pairs.
  // Shifting the targets changes nothing, as the centred corners add up to 0.
  const Point2D xRow = scatter.Solve(from.x * sumOf(0, 3) + to.x * sumOf(1, 2));
  const Point2D yRow = scatter.Solve(from.y * sumOf(0, 1) + to.y * sumOf(2, 3));
  // The centroid is added back because `from` and `to` were shifted by it too.
  const Point2D offset = Midpoint(from, to) - Point2D{Dot(xRow, centroid), Dot(yRow, centroid)} + centroid;
  linear = {{xRow.x, xRow.y}, {yRow.x, yRow.y}};
  translation = {offset.x, offset.y};
  return NumericStatus::kOk;
}

}  // namespace kov::pat
