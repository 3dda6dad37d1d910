/*
 * Builds row-major matrices that turn column vectors about one axis, and tests whether a pose
 * keeps the plane z = 0.
 */
#include "foundation/geometry/rotation_representation.h"

#include <cmath>

namespace kov::pat {

Matrix3x3 ElementaryRotation(Axis axis, double radians) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  if (axis == Axis::kX) return {1, 0, 0, 0, c, -s, 0, s, c};
  if (axis == Axis::kY) return {c, 0, s, 0, 1, 0, -s, 0, c};
  return {c, -s, 0, s, c, 0, 0, 0, 1};
}

void PlanarTransformFlag::SetRigidTransform(const RigidTransform3D& pose) {
  constexpr double kMaxTilt = 0.0002;
  // Elements 6 and 7 are the shares of x and y in the new z.
  const double tilt = std::abs(pose.rotation[6]) + std::abs(pose.rotation[7]);
  isPlanar_ = pose.translation[2] == 0 && tilt < kMaxTilt;
}

}  // namespace kov::pat
