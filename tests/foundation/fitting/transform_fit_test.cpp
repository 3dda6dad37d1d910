/*
 * Checks how FitTransform describes a converted rectangle by another rectangle, and how
 * FitTransformInverse finds the world rectangle behind a given pixel one. Calibration turns a pair
 * of point functions into the conversion callback that both take, so each test states its geometry
 * as a formula. Angles are in degrees, from 0 up to but not including 360. The tests also tell
 * apart outputs left alone on failure from estimates that are still written.
 */
#include "foundation/fitting/transform_fit.h"

#include <gtest/gtest.h>

#include "foundation/linalg/matrix_checks.h"

namespace kov::pat {
namespace {

using namespace kov::test;
using enum ConversionStatus;
using enum RectReference;

using PointMap = std::function<Point2D(Point2D)>;

Point2D Unchanged(Point2D point) { return point; }
// One marked coordinate is enough for the point to count as lost.
Point2D Unconvertible(Point2D) { return {kUnconvertible, 0}; }

PointConversion Calibration(const PointMap& toPixel, const PointMap& toWorld = Unchanged) {
  // The maps are captured by value, since the callback outlives the arguments of Calibration.
  return {0, [=](KovId, CalDirection direction, int64_t count, const double* x, const double* y, double* outX,
                 double* outY) {
            for (int64_t i = 0; i < count; ++i) {
              const Point2D point = (direction == CalDirection::kToPixel ? toPixel : toWorld)({x[i], y[i]});
              outX[i] = point.x;
              outY[i] = point.y;
            }
          }};
}

Vector Fields(const RotatedRect& rect) { return {rect.x, rect.y, rect.width, rect.height, rect.angle}; }

TEST(FitTransform, DescribesTheConvertedRegion) {
  const PointMap similarity = [](Point2D p) { return Point2D{2 * p.y + 100, -2 * p.x}; };
  const PointMap mirror = [](Point2D p) { return Point2D{p.x, -p.y}; };
  const PointMap trapezoid = [](Point2D p) { return Point2D{p.x * (1 + p.y / 10), p.y}; };
  const PointMap shear = [](Point2D p) { return Point2D{p.x + 2 * p.y, p.y}; };
  const PointMap collapse = [](Point2D) { return Point2D{3, 4}; };
  const struct {
    PointMap map;
    RectReference reference;
    RotatedRect world;
    RotatedRect pixels;
    bool mirrored = false;
  } cases[] = {
      {Unchanged, kOriginCorner, {5, 6, 30, 20, -90}, {5, 6, 30, 20, 270}},
      {Unchanged, kCentre, {5, 6, 30, 20, 360}, {5, 6, 30, 20, 0}},
      {Unchanged, kOriginCorner, {0, 0, 30, 20, -1e-15}, {0, 0, 30, 20, 0}},
      {similarity, kOriginCorner, {5, 6, 30, 20, 25}, {112, -10, 60, 40, 115}},
      {similarity, kCentre, {5, 6, 30, 20, 200}, {112, -10, 60, 40, 290}},
      {mirror, kOriginCorner, {5, 6, 30, 20, 0}, {5, -26, 30, 20, 0}, true},
      {mirror, kCentre, {5, 6, 30, 20, 25}, {5, -6, 30, 20, 335}, true},
      {trapezoid, kOriginCorner, {-5, 0, 10, 10, 0}, {-7.5, 0, 15, 10, 0}},
      {shear, kCentre, {0, 0, 2, 2, 0}, {0, 0, std::sqrt(2), 3 * std::sqrt(2), 45}},
      {collapse, kCentre, {5, 6, 30, 20, 25}, {3, 4, 0, 0, 0}},
  };
  for (const auto& test : cases) {
    // The input is the rectangle inside the output, so it must be read before it is overwritten.
    // The flag starts out wrong to show that it is written.
    ConvertedRect inPlace{test.world, !test.mirrored};
    EXPECT_EQ(FitTransform(Calibration(test.map), test.reference, inPlace.rect, inPlace), kDone);
    EXPECT_TRUE(Near(Fields(inPlace.rect), Fields(test.pixels)));
    EXPECT_EQ(inPlace.mirrored, test.mirrored);
  }
}

// The direction comes out as (0.6000000000000001, 0.8); a turn less its angle rounds otherwise than its negative angle
// brought into the turn.
TEST(FitTransform, TakesTheAngleOfADirectionAboveTheAxisFromAFullTurn) {
  // The direction (1, 0) goes to (0.75, 1), which is 1.25 long and has the unit vector (0.6, 0.8).
  // Its angle is 360 less about 53.13 degrees.
  const PointMap turnAndScale = [](Point2D p) { return Point2D{0.75 * p.x - p.y, p.x + 0.75 * p.y}; };
  ConvertedRect output;
  ASSERT_EQ(FitTransform(Calibration(turnAndScale), kOriginCorner, {0, 0, 1, 1, 0}, output), kDone);
  EXPECT_EQ(output.rect.angle, 306.869897645844);
}

TEST(FitTransform, AnUnconvertibleCornerLeavesTheOutputUntouched) {
  const RotatedRect untouched{1, 2, 3, 4, 5};
  const auto rightHalfLost = Calibration([](Point2D p) { return p.x > 10 ? Unconvertible(p) : p; });
  ConvertedRect output{untouched, true};
  // The first rectangle loses the corners at x = 20. The second stays within reach, but its NaN
  // angle gives NaN corners, which pass the comparison with 10 and must be refused all the same.
  for (const RotatedRect& input : {RotatedRect{0, 0, 20, 5, 0}, RotatedRect{0, 0, 5, 5, kNaN}}) {
    EXPECT_EQ(FitTransform(rightHalfLost, kOriginCorner, input, output), kNotConvertible);
    EXPECT_EQ(FitTransformInverse(rightHalfLost, kOriginCorner, input, output), kNotConvertible);
  }
  // This time only the way into the world fails.
  EXPECT_EQ(FitTransformInverse(Calibration(Unchanged, Unconvertible), kCentre, {1, 1}, output), kNotConvertible);
  EXPECT_EQ(output.rect, untouched);
  EXPECT_TRUE(output.mirrored);
}

TEST(FitTransformInverse, FindsTheRectangleBehindAPerspective) {
  for (const double flip : {1.0, -1.0}) {
    const auto perspective = Calibration(
        [=](Point2D p) {
          return (1 / (1 + 0.004 * p.x)) * Point2D{3 * p.x, flip * 5 * p.y};
        },
        [=](Point2D p) {
          // This is the exact inverse of the map above: with X = 3 x / (1 + 0.004 x), the term 1 -
          // 0.004 X / 3 equals 1 / (1 + 0.004 x).
          return (1 / (1 - 0.004 * p.x / 3)) * Point2D{p.x / 3, flip * p.y / 5};
        });
    for (const RectReference reference : {kOriginCorner, kCentre}) {
      for (const double angle : {0.0, 20.0, 135.0, 250.0, 359.9}) {
        const RotatedRect target{60, 40, 120, 80, angle};
        ConvertedRect world;
        ConvertedRect pixels;
        ASSERT_EQ(FitTransformInverse(perspective, reference, target, world), kDone);
        ASSERT_EQ(FitTransform(perspective, reference, world.rect, pixels), kDone);
        // A perspective image of a rectangle is no rectangle, so the round trip from target to
        // world and back is held to 0.05 and not to rounding error.
        EXPECT_TRUE(Near(Fields(SubtractRects(pixels.rect, target)), Vector(5), 0.05));
        EXPECT_EQ(world.mirrored, flip < 0);
      }
    }
  }
}

TEST(FitTransformInverse, ConvertsARectangleWithoutSizeAsAPoint) {
  ConvertedRect world{{1, 2, 3, 4, 5}, true};
  // Conversion to pixels always fails here, so success shows that the point went straight into the
  // world. The angle of 30 and the old flag are dropped.
  const auto halving = Calibration(Unconvertible, [](Point2D p) { return 0.5 * p; });
  EXPECT_EQ(FitTransformInverse(halving, kCentre, {6, 8, 0, 0, 30}, world), kDone);
  EXPECT_EQ(world.rect, (RotatedRect{3, 4}));
  EXPECT_FALSE(world.mirrored);
}

TEST(FitTransformInverse, GivesItsBestEstimateForATargetOutOfReach) {
  // Pixel x values are multiples of 10, so no world rectangle reaches the 3 asked for. Unlike an
  // unconvertible corner, this still writes the output.
  const auto coarse = Calibration([](Point2D p) { return Point2D{10 * std::round(p.x / 10), p.y}; });
  ConvertedRect world;
  EXPECT_EQ(FitTransformInverse(coarse, kOriginCorner, {3, 0, 20, 20, 0}, world), kNotConverged);
  EXPECT_TRUE(Near(Fields(world.rect), {3, 0, 20, 20, 0}));
}

}  // namespace
}  // namespace kov::pat
