#pragma once

#include <array>
#include <optional>

#include "host/api/basics.h"

namespace kov::host {

// A mapping of the plane: a 3 x 3 matrix, row by row, that acts on the column (x, y, 1).
struct Homography {
  std::array<double, 9> m = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  static Homography Translation(double dx, double dy) { return {{1, 0, dx, 0, 1, dy, 0, 0, 1}}; }
  static Homography Scaling(double x, double y) { return {{x, 0, 0, 0, y, 0, 0, 0, 1}}; }
  // About the origin, counter-clockwise on screen.
  static Homography Rotation(double degrees);

  bool IsAffine() const { return m[6] == 0 && m[7] == 0 && m[8] == 1; }

  // Not finite for a point on the horizon.
  RealPoint Apply(RealPoint point) const;

  // Nothing if the matrix is singular or not finite.
  std::optional<Homography> Inverse() const;
};

// The right one acts first.
Homography operator*(const Homography& left, const Homography& right);

}  // namespace kov::host
