// Rectangles at an angle.
#pragma once

#include <array>

#include "foundation/geometry/angles.h"
#include "foundation/geometry/point2d.h"
#include "host/host_api.h"

namespace kov::pat {

// Which point of a rectangle its position names.
enum class RectReference { kOriginCorner, kCentre };

// The angle is in degrees, counter-clockwise on screen: the width runs along (cos, -sin), the height along (sin, cos).
struct RotatedRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double angle = 0;

  bool operator==(const RotatedRect&) const = default;

  void Clear() { *this = {}; }

  // For an upright rectangle: bottom left, bottom right, top right, and last the origin corner, top left.
  // Exact at multiples of 90 degrees.
  std::array<Point2D, 4> Corners(RectReference reference) const {
    const auto [sine, cosine] = SineCosineOfDegrees(angle);
    const Point2D across = width * Point2D{cosine, -sine};
    const Point2D down = height * Point2D{sine, cosine};
    const Point2D position{x, y};
    const Point2D origin = reference == RectReference::kOriginCorner ? position : position - 0.5 * across - 0.5 * down;
    return {origin + down, origin + across + down, origin + across, origin};
  }
};

// Field by field, with the angle wrapped into [-180, 180].
inline RotatedRect AddRects(const RotatedRect& a, const RotatedRect& b) {
  return {a.x + b.x, a.y + b.y, a.width + b.width, a.height + b.height, WrapAngle180(a.angle + b.angle)};
}
inline RotatedRect SubtractRects(const RotatedRect& a, const RotatedRect& b) {
  return {a.x - b.x, a.y - b.y, a.width - b.width, a.height - b.height, WrapAngle180(a.angle - b.angle)};
}

}  // namespace kov::pat
