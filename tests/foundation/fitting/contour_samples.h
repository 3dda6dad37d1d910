// Points on curves of known parameters.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "foundation/fitting/conic.h"
#include "foundation/fitting/contour.h"
#include "foundation/linalg/matrix_checks.h"

namespace kov::test {

using pat::Point2D;
using pat::PointArray;

inline constexpr double kPi = std::numbers::pi;

// `count` points from parameter `from` on, a step apart. Each coordinate is off by up to `noise`.
inline PointArray SampleEllipse(const pat::Ellipse& shape, int count, double from, double step, double noise = 0) {
  std::mt19937 random(5);
  const auto offset = [&] { return noise * (static_cast<double>(random() % 2001) / 1000 - 1); };
  PointArray points(count);
  for (int i = 0; i < count; ++i) {
    const double along = shape.major * std::cos(from + i * step);
    const double across = shape.minor * std::sin(from + i * step);
    points[i] = {shape.centre.x + along * std::cos(shape.angle) - across * std::sin(shape.angle) + offset(),
                 shape.centre.y + along * std::sin(shape.angle) + across * std::cos(shape.angle) + offset()};
  }
  return points;
}

// Neither a circle nor an ellipse goes through any of these.
inline std::vector<PointArray> PointsWithoutACurve() {
  PointArray collinear(20);
  for (int i = 0; i < 20; ++i) collinear[i] = {1000.1 + 31.7 * i, 700.3 - 17.3 * i};
  PointArray withNaN = SampleEllipse({40, 20, {50, 60}}, 20, 0, 0.3);
  withNaN[7].y = kNaN;
  return {{}, {{1, 2}}, PointArray(9, Point2D{0.1, 0.7}), collinear, withNaN};
}

inline testing::AssertionResult NearPoint(Point2D actual, Point2D expected, double tolerance = 1e-9) {
  return Near({actual.x, actual.y}, {expected.x, expected.y}, tolerance);
}

}  // namespace kov::test
