/*
 * Fits lines, circles and a rectangle mapping to points whose answer is known in closed form, and
 * checks results, errors and failures. Most inputs come from SampleEllipse, which uses a fixed
 * seed, so noisy cases repeat exactly. The third argument of the line and circle fits divides the
 * coordinates, and results, including radius limits, are in the divided units. On failure the fits
 * return a marker value and clear succeeded.
 */
#include <gtest/gtest.h>

#include "contour_samples.h"
#include "foundation/fitting/circle_fit.h"
#include "foundation/fitting/line_fit.h"
#include "foundation/fitting/quad_fit.h"

namespace kov::pat {
namespace {

using namespace kov::test;

TEST(ContourRun, VisitsACyclicRange) {
  PointArray points(10);
  // Each x is the point's own index, so the visited x values spell out the path taken.
  for (int i = 0; i < 10; ++i) PointArrayElementAt(points, i)->Set(i, 0);
  // A range is first, last and step, with the last included if it is hit. Passing the end restarts
  // at index 0 and not at the remainder: from 8 a step of 4 goes to 0. Equal ends go all the way
  // round, a last of -1 stops at the end of the contour, and indices out of range or a zero step
  // visit nothing.
  const std::pair<CyclicRange, std::vector<double>> cases[] = {
      {{2, 7, 2}, {2, 4, 6}},    {{8, 2, 1}, {8, 9, 0, 1, 2}},
      {{4, 4, 4}, {4, 8, 0, 4}}, {{5, -1, 3}, {5, 8}},
      {{0, 10, 1}, {}},          {{-1, 5, 1}, {}},
      {{0, 5, 0}, {}},
  };
  for (const auto& [range, expected] : cases) {
    std::vector<double> visited;
    for (const WeightedPoint& entry : ContourRun::Of(points, range).visited) visited.push_back(entry.point.x);
    EXPECT_EQ(visited, expected);
  }
}

TEST(FitLine, FindsTheLineAtEveryAngleAndScale) {
  for (int degrees = 0; degrees < 360; degrees += 15) {
    const Point2D along{std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180)};
    const Point2D origin{30, -40};
    PointArray points;
    // The offsets have mean 0 and, at distances 0, 10, 20 and 30, do not tilt the line: -5 - 10 +
    // 15 = 0. The error is thus 0.5, halved by the divisor to 0.25.
    for (const double offset : {0.5, -0.5, -0.5, 0.5}) {
      points.Append(origin + 10.0 * points.Count() * along + offset * along.Perpendicular());
    }
    LineFitResult line;
    EXPECT_NEAR(FitLine(line, points, 2), 0.25, 1e-9);
    EXPECT_TRUE(line.succeeded);
    EXPECT_NEAR(Dot(line.normal, along), 0, 1e-12);
    EXPECT_TRUE(NearPoint(line.normal, Point2D{1, 0}.RotatedCopy(line.normalAngle)));
    EXPECT_NEAR(line.distance, Dot(line.normal, origin) / 2, 1e-9);
    // The ends are the feet of the first and last points on the line, not the points themselves.
    EXPECT_TRUE(NearPoint(line.firstEnd, 0.5 * origin));
    EXPECT_TRUE(NearPoint(line.secondEnd, 0.5 * origin + 15 * along));
  }
}

TEST(FitLine, HandlesPointsWithoutADirection) {
  LineFitResult line;
  for (int corners = 3; corners < 12; ++corners) {
    const PointArray polygon = SampleEllipse({10, 10, {3, 4}}, corners, 0, 2 * kPi / corners);
    // The corners of a regular polygon scatter equally in all directions, so whatever line is
    // chosen has the error sqrt(10 * 10 / 2).
    EXPECT_NEAR(FitLine(line, polygon), std::sqrt(50), 1e-9);
  }
  EXPECT_EQ(FitLine(line, {{3, 4}}), 0);
  // A single point still gives a line, with ends one unit apart.
  EXPECT_NEAR((line.secondEnd - line.firstEnd).Length(), 1, 1e-12);
  for (const PointArray& points : {PointArray(), PointArray{{1, 2}, {kNaN, 3}}}) {
    EXPECT_EQ(FitLine(line, points), kNoFit);
    EXPECT_FALSE(line.succeeded);
  }
}

TEST(WeightedFits, CountAPointAsOftenAsItsWeight) {
  const PointArray points = SampleEllipse({20, 15, {5, -7}}, 6, 1, 0.5, 0.4);
  const Vector weights{1, 3, 0, 2, 2, 1};
  PointArray repeated;
  // A weight of 0 appends an empty array and so leaves the point out.
  for (int i = 0; i < 6; ++i) repeated.AppendAll(PointArray(std::lround(weights[i]), points[i]));

  LineFitResult line, weightedLine;
  EXPECT_NEAR(FitLineWeighted(weightedLine, points, weights), FitLine(line, repeated), 1e-9);
  EXPECT_TRUE(NearPoint(weightedLine.secondEnd, line.secondEnd));
  CircleFitResult circle, weightedCircle;
  // The weighted circle fit divides its squared error by the 6 points and not by the weight total
  // of 9, hence the factor.
  EXPECT_NEAR(FitCircleWeighted(weightedCircle, points, weights), FitCircle(circle, repeated) * std::sqrt(9.0 / 6),
              1e-9);
  EXPECT_TRUE(NearPoint(weightedCircle.centre, circle.centre));
  EXPECT_NEAR(weightedCircle.radius, circle.radius, 1e-9);

  EXPECT_EQ(FitLineWeighted(line, points, Vector(6)), kNoWeight);
  EXPECT_EQ(FitCircleWeighted(circle, points, Vector(6)), kNoWeight);
  EXPECT_FALSE(line.succeeded || circle.succeeded);
  // The stored error is kNoFit although the call returned kNoWeight.
  EXPECT_EQ(circle.error, kNoFit);
}

TEST(FitCircle, FindsTheArcInEitherDirection) {
  for (const Point2D centre : {Point2D{100, 50}, {-100, 50}, {-3, -4}, {1000, -800}}) {
    for (const double start : {0.5, 2.0, 3.5, 5.5}) {
      for (const double step : {0.5, -0.5}) {
        // A negative step walks the same arc from its far end, yet the angles below are expected
        // in rising order. The end is not brought into one turn: a start of 5.5 ends at 7.5.
        const PointArray points = SampleEllipse({10, 10, centre}, 5, step > 0 ? start : start + 2, step);
        CircleFitResult circle;
        EXPECT_NEAR(FitCircle(circle, points, 2), 0, 1e-9);
        EXPECT_TRUE(circle.succeeded);
        EXPECT_TRUE(NearPoint(circle.centre, 0.5 * centre));
        EXPECT_TRUE(Near({circle.radius, circle.startAngle, circle.endAngle}, {5, start, start + 2}, 1e-9));
      }
    }
  }
}

// Takes the root mean square of the difference of squares, not of distances: a point 5 from the
// centre of a circle of radius 4 counts as 25 - 16 = 9.
double AlgebraicError(const PointArray& points, Point2D centre, double radius) {
  double sum = 0;
  for (const Point2D point : points) sum += std::pow(std::pow((point - centre).Length(), 2) - radius * radius, 2);
  return std::sqrt(sum / points.Count());
}

TEST(FitCircle, PassesThroughFixedPointsWithTheLeastError) {
  const PointArray points = SampleEllipse({10, 10, {20, 30}}, 12, 0, 0.4, 0.2);
  CircleFitResult free, circle;
  FitCircle(free, points);
  EXPECT_NEAR(free.error, AlgebraicError(points, free.centre, free.radius), 1e-9);

  const Point2D first{30.5, 30};
  const Point2D second{20, 40.3};
  FitCircle(circle, points, 1, {}, {{{first, second}}});
  EXPECT_TRUE(Near({(first - circle.centre).Length(), (second - circle.centre).Length()}, Vector(2, circle.radius)));
  EXPECT_NEAR(circle.error, AlgebraicError(points, circle.centre, circle.radius), 1e-9);
  for (const double shift : {-1e-4, 1e-4}) {
    // A circle through both points has its centre on their perpendicular bisector. Moving along it
    // in either direction must raise the error, which shows a minimum.
    const Point2D centre = circle.centre + shift * (second - first).Perpendicular();
    EXPECT_GT(AlgebraicError(points, centre, (first - centre).Length()), circle.error);
  }

  // Two equal fixed points set no constraint, so the free fit results.
  FitCircle(circle, points, 1, {}, {{{first, first}}});
  EXPECT_TRUE(NearPoint(circle.centre, free.centre));
}

TEST(FitCircle, KeepsTheRadiusWithinItsLimits) {
  const PointArray points{{10, 0}, {8, 6}, {0, 10}, {-6, 8}};  // about the origin, with their centroid at (3, 6)
  const std::array<Point2D, 2> fixed{{{6, 8}, {-6, 8}}};
  const struct {
    CircleConstraints constraints;
    double radius;
    Point2D centre;
  } cases[] = {
      {{.maxRadius = 2.5}, 2.5, {0.75, 1.5}},
      {{.minRadius = 10}, 10, {-1.5, -3}},
      {{.fixedPoints = fixed, .maxRadius = 3.75}, 3.75, {0, 1.75}},
      {{.fixedPoints = fixed, .maxRadius = 2.5}, 0, {}},
  };
  for (const auto& [constraints, radius, centre] : cases) {
    CircleFitResult circle;
    FitCircle(circle, points, 2, {}, constraints);
    EXPECT_EQ(circle.succeeded, radius > 0);
    EXPECT_EQ(circle.radius, radius);
    EXPECT_TRUE(NearPoint(circle.centre, centre));
  }
}

TEST(FitCircle, FailsWithoutACurve) {
  for (const PointArray& points : PointsWithoutACurve()) {
    // The result starts out as a success, so the fit itself has to clear the flag.
    CircleFitResult circle{{true, 0}};
    EXPECT_EQ(FitCircle(circle, points), kNoFit);
    EXPECT_FALSE(circle.succeeded);
  }
}

TEST(FitQuadToRectangle, MapsAParallelogramOntoTheRectangleAndCentresItsInput) {
  // The corners are the images of those of the rectangle under (x, y) -> (x + y + 1, y - 2 x).
  Vector data{4, 0, 8, -8, 11, -5, 7, 3, 1, 2, 5, 5};
  Matrix linear;
  Vector translation;
  Point2D centre;
  ASSERT_EQ(FitQuadToRectangle(linear, data, translation, &centre), NumericStatus::kOk);
  EXPECT_TRUE(Near(Times(linear, {{1, 1}, {-2, 1}}), Matrix::Identity(2)));
  // The mapping is the inverse of the one above and applies to the original coordinates, although
  // data itself comes back with the mean of the four corners, (7.5, -2.5), subtracted from all six
  // pairs.
  EXPECT_TRUE(Near(translation, {-1.0 / 3, -2.0 / 3}));
  EXPECT_EQ(centre, (Point2D{7.5, -2.5}));
  EXPECT_EQ(data, (Vector{-3.5, 2.5, 0.5, -5.5, 3.5, -2.5, -0.5, 5.5, -6.5, 4.5, -2.5, 7.5}));

  // The corners of the first case all lie on the line y = 3 x.
  for (Vector degenerate : {Vector{.1, .3, .2, .6, .7, 2.1, 1.1, 3.3, 0, 0, 1, 1}, Vector(12, kNaN)}) {
    Matrix untouched;
    EXPECT_EQ(FitQuadToRectangle(untouched, degenerate, translation), NumericStatus::kDegenerate);
    EXPECT_TRUE(untouched.IsEmpty());
  }
}

}  // namespace
}  // namespace kov::pat
