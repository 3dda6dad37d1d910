/*
 * Runs FitEllipse and FitEllipseVariant over the same contours and holds both to the same
 * accuracy, error measure and failures. WholeContour supplies 40 points around a known ellipse,
 * and Level judges a fitted shape independently of the code under test. Further tests cover the
 * switch from one fit to the other, the vertices that a partial run passes, and conics that are no
 * usable ellipse.
 */
#include "foundation/fitting/ellipse_fit.h"

#include <gtest/gtest.h>

#include <optional>

#include "contour_samples.h"

namespace kov::pat {
namespace {

using namespace kov::test;

// Function pointers carry no default arguments, so calls through this array spell out all five.
constexpr std::array kFits = {FitEllipse, FitEllipseVariant};
constexpr int kCount = 40;

// Points are 9 degrees apart. The start at 0.1 keeps the vertices between points, never on one.
PointArray WholeContour(const Ellipse& shape, double noise) {
  return SampleEllipse(shape, kCount, 0.1, 2 * kPi / kCount, noise);
}

// 0 on the ellipse and -1 at its centre.
double Level(const Ellipse& shape, Point2D point) {
  // Turning by the negative angle brings the point into the axes of the ellipse. Outside the
  // ellipse the result is positive.
  const Point2D local = (point - shape.centre).RotatedCopy(-shape.angle);
  return std::pow(local.x / shape.major, 2) + std::pow(local.y / shape.minor, 2) - 1;
}

TEST(FitEllipse, RecoversShapesInEveryQuadrant) {
  for (const auto fit : kFits) {
    for (const Point2D centre : {Point2D{0, 0}, {60, 50}, {-60, -50}, {70, -70}, {-20, 90}, {1000, 800}}) {
      for (const double noise : {0.0, 0.001, 0.003, 0.1}) {
        for (int degrees = 0; degrees < 180; degrees += 15) {
          SCOPED_TRACE(testing::Message() << centre.x << " " << noise << " " << degrees);
          const Ellipse shape{40, 20, centre, degrees * kPi / 180};
          const double tolerance = 1e-6 + noise;
          EllipseFitResult result;
          fit(result, WholeContour(shape, noise), 2, {}, {});
          ASSERT_TRUE(result.succeeded);
          // The divisor 2 halves the axes, and a whole contour ends a full turn after its start.
          EXPECT_TRUE(Near({result.major, result.minor, result.endAngle}, {20, 10, 2 * kPi}, tolerance));
          EXPECT_TRUE(NearPoint(result.centre, 0.5 * centre, tolerance));
          // An axis has no sign, so angles half a turn apart are equal, which the sine allows for.
          // The factor 20 turns the angle into a shift at the vertex, comparable with the
          // tolerance.
          EXPECT_NEAR(20 * std::sin(result.angle - shape.angle), 0, tolerance);
        }
      }
    }
    EllipseFitResult circle;
    fit(circle, WholeContour({25, 25, {60, 50}}, 0), 1, {}, {});
    // The angle of a circle is arbitrary, so only the axes are checked.
    EXPECT_TRUE(Near({circle.major, circle.minor}, {25, 25}, 1e-6));
  }
}

TEST(FitEllipse, BothReportTheResidualOfTheConicNormalisedAtTheCentroid) {
  const PointArray points = WholeContour({40, 20, {60, 50}, 0}, 0.3);
  const Scatter scatter = Scatter::Of(ContourRun::Of(points, {}).visited);
  const auto residual = [&](const Ellipse& shape) {
    double sum = 0;
    // A conic can be multiplied by any factor without changing its curve. Dividing by the level at
    // the centroid cancels that factor.
    for (const Point2D point : points) sum += std::pow(Level(shape, point) / Level(shape, scatter.centroid), 2);
    return std::sqrt(sum / kCount);
  };
  for (const auto fit : kFits) {
    EllipseFitResult result;
    const double error = fit(result, points, 1, {}, {});
    // Both fits differ from this residual by the same factor, which depends on the points alone:
    // the root of the geometric mean of xx and yy over the count.
    EXPECT_NEAR(error / residual(result), std::sqrt(std::sqrt(scatter.xx * scatter.yy) / kCount), 1e-9);
  }
}

// Far from the origin the scatter of nearly exact points is too ill conditioned for FitEllipse, which then gives the
// result of FitEllipseVariant; with more noise it solves the problem itself. The same offsets, scaled, must give an
// error in proportion on both sides.
TEST(FitEllipse, ErrorGrowsWithNoiseAcrossTheFallBack) {
  int fellBack = 0;
  std::optional<double> errorPerNoise;
  for (const double noise : {0.01, 0.02, 0.05, 0.1, 0.2, 0.3}) {
    SCOPED_TRACE(noise);
    const PointArray points = WholeContour({40, 20, {200, 150}, 0.5}, noise);
    EllipseFitResult result;
    EllipseFitResult variant;
    const double error = FitEllipse(result, points, 1, {}, {});
    FitEllipseVariant(variant, points, 1, {}, {});
    // Equal to the last bit means that the result was taken over. The expected count of 3 makes
    // sure that the noise levels cover both sides of the switch.
    fellBack += result.major == variant.major ? 1 : 0;
    if (!errorPerNoise) errorPerNoise = error / noise;
    // The first noise level sets the ratio, and the others must stay within 1 percent of it.
    EXPECT_NEAR(error / noise, *errorPerNoise, 0.01 * *errorPerNoise);
  }
  EXPECT_EQ(fellBack, 3);
}

TEST(FitEllipse, PassesThroughAFixedPoint) {
  // The true vertex is at (100, 50), so the fixed point lies 0.4 outside the sampled ellipse and
  // the fit has to give way to it.
  const PointArray fixed{{100.4, 50}};
  for (const auto fit : kFits) {
    EllipseFitResult result;
    fit(result, WholeContour({40, 20, {60, 50}, 0}, 0.3), 1, {}, fixed);
    ASSERT_TRUE(result.succeeded);
    EXPECT_NEAR(Level(result, fixed[0]), 0, 1e-9);
  }
}

TEST(FitEllipse, TellsWhichVerticesARunPasses) {
  // The long axis is upright, with vertices at (60, 90) and (60, 10). The contour passes the first
  // between points 39 and 0 and the second between 19 and 20, so the run from 32 to 8 meets only
  // the first.
  const PointArray points = WholeContour({40, 20, {60, 50}, kPi / 2}, 0);
  EllipseFitResult result;
  FitEllipse(result, points, 1, {2, 17});
  EXPECT_EQ(result.arcKind, ArcKind::kNoVertex);
  FitEllipse(result, points, 1, {10, 30});
  EXPECT_EQ(result.arcKind, ArcKind::kOneVertex);
  EXPECT_TRUE(NearPoint(result.vertex, {60, 10}, 1e-6));
  FitEllipse(result, points, 1, {32, 8});
  EXPECT_TRUE(NearPoint(result.vertex, {60, 90}, 1e-6));
  FitEllipse(result, points, 1, {35, 25});
  EXPECT_EQ(result.arcKind, ArcKind::kBothVertices);
  // The sum and the distance from the centre hold whichever of the two vertices is reported first.
  EXPECT_TRUE(Near({result.vertex.y + result.oppositeVertexY, std::abs(result.vertex.y - 50)}, {100, 40}, 1e-6));
}

TEST(FitEllipse, FailsWithoutACurveOrWithFewerThanFivePoints) {
  std::vector<PointArray> cases = PointsWithoutACurve();
  // A conic has five free coefficients, so four points cannot settle it.
  cases.push_back(SampleEllipse({40, 20, {60, 50}}, 4, 0, 1.1));
  for (const auto fit : kFits) {
    for (const PointArray& points : cases) {
      EllipseFitResult result{{true, 0}};
      EXPECT_EQ(fit(result, points, 1, {}, {}), kNoFit);
      EXPECT_FALSE(result.succeeded);
    }
  }
}

TEST(ConicToEllipse, RefusesOtherConics) {
  Ellipse ellipse;
  // In the order x^2, xy, y^2, x, y, 1 these are a hyperbola, a conic without real points, and a
  // real ellipse whose half axes are only about 0.1 and 0.14.
  EXPECT_EQ(ConicToEllipse({1, 0, -1, 0, 0, -1}, ellipse), ConicShape::kOpen);
  EXPECT_EQ(ConicToEllipse({-1, 0, -2, 0, 0, -1}, ellipse), ConicShape::kUnusableEllipse);
  EXPECT_EQ(ConicToEllipse({200, 0, 100, 0, 20, -1}, ellipse), ConicShape::kUnusableEllipse);
}

}  // namespace
}  // namespace kov::pat
