// Points and vectors of the plane.
#pragma once

#include <cmath>

#include "host/host_api.h"

namespace kov::pat {

// A positive rotation here turns the x axis towards the y axis, which is clockwise on screen.
struct Point2D {
  double x = 0;
  double y = 0;

  bool operator==(const Point2D&) const = default;

  void Set(double newX, double newY) { *this = {newX, newY}; }
  void Clear() { *this = {}; }
  Point2D& Self() { return *this; }

  Point2D& Add(Point2D other) { return *this = {x + other.x, y + other.y}; }
  Point2D& DivideBy(double divisor) { return *this = Scaled(1 / divisor); }
  Point2D Scaled(double factor) const { return {factor * x, factor * y}; }

  double Length() const { return std::hypot(x, y); }
  // In radians, from -pi to pi.
  double Angle() const { return std::atan2(y, x); }

  Point2D RotatedCopy(double radians) const {
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return {x * cosine - y * sine, y * cosine + x * sine};
  }
  Point2D RotatedDegrees(double degrees) const { return RotatedCopy(degrees * kRadiansPerDegree); }
  void Rotate(double radians) { *this = RotatedCopy(radians); }
  void RotateBack(double radians) { Rotate(-radians); }
  // An exact rotation by a quarter of a turn.
  Point2D Perpendicular() const { return {-y, x}; }
};

inline Point2D operator+(Point2D a, Point2D b) { return a.Add(b); }
inline Point2D operator-(Point2D a, Point2D b) { return {a.x - b.x, a.y - b.y}; }
inline Point2D operator*(double factor, Point2D point) { return point.Scaled(factor); }

inline Point2D AddPoints(Point2D a, Point2D b) { return a + b; }
inline Point2D VectorBetween(Point2D from, Point2D to) { return to - from; }
inline Point2D Midpoint(Point2D a, Point2D b) { return 0.5 * (a + b); }

inline double Dot(Point2D a, Point2D b) { return a.x * b.x + a.y * b.y; }
inline double Cross(Point2D a, Point2D b) { return a.x * b.y - a.y * b.x; }
inline bool IsFinite(Point2D point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace kov::pat
