/*
 * Converts the corners of a rectangle through a calibration and fits an upright-angled rectangle
 * to the quadrilateral that comes out. The direction is settled first, and the corners' side
 * midpoints are then projected onto it and its perpendicular to get position and size. Failure to
 * convert any corner ends the work before the output is touched.
 */
#include "foundation/fitting/transform_fit.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace kov::pat {
namespace {

using Quadrilateral = std::array<Point2D, 4>;

template <size_t Count>
std::optional<std::array<Point2D, Count>> ConvertPoints(const PointConversion& conversion, CalDirection direction,
                                                        std::array<Point2D, Count> points) {
  std::array<double, Count> x{}, y{}, convertedX{}, convertedY{};
  for (size_t i = 0; i < Count; ++i) {
    x[i] = points[i].x;
    y[i] = points[i].y;
  }
  // One call converts all the points, with x and y in separate arrays.
  conversion.convert(conversion.object, direction, Count, x.data(), y.data(), convertedX.data(), convertedY.data());
  for (size_t i = 0; i < Count; ++i) {
    points[i] = {convertedX[i], convertedY[i]};
    if (points[i].x == kUnconvertible || !IsFinite(points[i])) return std::nullopt;
  }
  return points;
}

// The sum of the two width sides and of the two height sides, the latter turned by a quarter.
Point2D SummedWidthDirection(const Quadrilateral& corners, bool mirrored) {
  // Opposite sides run in opposite directions around the figure, so subtracting them adds up their
  // lengths. The turned height sides must point the same way, which in a mirrored figure takes the
  // opposite sign. An upright 4 by 2 rectangle gives 8 + 4 = 12 along its width.
  const Point2D widthSides = (corners[1] - corners[0]) - (corners[3] - corners[2]);
  const Point2D heightSides = (corners[2] - corners[1]) - (corners[0] - corners[3]);
  return widthSides + (mirrored ? -1 : 1) * heightSides.Perpendicular();
}

ConvertedRect FitRectangle(const Quadrilateral& corners, RectReference reference) {
  const bool mirrored = Cross(corners[1] - corners[0], corners[2] - corners[1]) > 0;
  Point2D across = SummedWidthDirection(corners, mirrored);
  const double length = across.Length();
  // Also true for a NaN. There is no direction to divide by, so only a position is returned.
  if (!(length > 0)) return {{corners[0].x, corners[0].y}, mirrored};
  across.DivideBy(length);
  const Point2D down = across.Perpendicular();

  const double left = Dot(across, Midpoint(corners[3], corners[0]));
  const double right = Dot(across, Midpoint(corners[1], corners[2]));
  double top = Dot(down, Midpoint(corners[2], corners[3]));
  double bottom = Dot(down, Midpoint(corners[0], corners[1]));
  // Mirroring puts the first side on top; without the swap the height would be negative.
  if (mirrored) std::swap(top, bottom);

  const Point2D position = reference == RectReference::kOriginCorner
                               ? left * across + top * down
                               : (left + right) / 2 * across + (top + bottom) / 2 * down;
  // A direction above the axis is taken from a full turn, which rounds otherwise than wrapping its negative angle.
  const double turned = across.Angle();
  // The result's angle runs against the direction's own: -pi/2 gives 90 and pi/2 gives 270.
  const double angle = turned > 0 ? (kRadiansPerTurn - turned) * kDegreesPerRadian : -turned * kDegreesPerRadian;
  // Adding 0.0 turns a negative zero into a plain one, and an angle that rounds up to a full turn
  // becomes 0.
  return {{position.x, position.y, right - left, bottom - top, angle < kDegreesPerTurn ? angle + 0.0 : 0.0}, mirrored};
}

}  // namespace

std::optional<Point2D> ConvertPoint(const PointConversion& conversion, CalDirection direction, Point2D point) {
  const auto converted = ConvertPoints<1>(conversion, direction, {point});
  if (!converted) return std::nullopt;
  return converted->front();
}

ConversionStatus FitConvertedRect(const PointConversion& conversion, CalDirection direction, RectReference reference,
                                  const RotatedRect& input, ConvertedRect& output) {
  // The input is read completely here, before the output is written, which lets the two overlap.
  const auto corners = ConvertPoints(conversion, direction, input.Corners(reference));
  if (!corners) return ConversionStatus::kNotConvertible;
  output = FitRectangle(*corners, reference);
  return ConversionStatus::kDone;
}

}  // namespace kov::pat
