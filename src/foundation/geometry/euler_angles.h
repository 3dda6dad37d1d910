// Rotations as a product of three rotations about the coordinate axes.
#pragma once

#include <array>

#include "foundation/geometry/rotation_representation.h"

namespace kov::pat {

// The axes of the three factors, from left to right.
using EulerOrder = std::array<Axis, 3>;

// Both with the angles in radians, in the order of the factors. In gimbal lock the third angle is 0.
Matrix3x3 EulerAnglesToMatrix(const EulerOrder& order, const Vector3& radians);
Vector3 EulerAnglesFromMatrix(const EulerOrder& order, const Matrix3x3& rotation);

// Angles are read back within [0, 360).
class EulerAnglesRepresentation : public RotationRepresentation {
 public:
  explicit EulerAnglesRepresentation(const EulerOrder& order) : order_(order) {}

  RigidTransform3D GetRigidTransform() const override { return {EulerAnglesToMatrix(order_, radians_)}; }
  void SetRigidTransform(const RigidTransform3D& pose) { radians_ = EulerAnglesFromMatrix(order_, pose.rotation); }

  // Where in the product the rotations about X, Y and Z stand.
  std::array<int, 3> GetAxisOrder() const;

  // In the order of the factors.
  void SetParameters(const Vector3& degrees);
  Vector3 GetParameters() const;

  // About X, Y and Z, whatever the order.
  void SetAnglesDegrees(const Vector3& degrees);
  Vector3 GetAnglesDegrees() const;

 private:
  EulerOrder order_;
  Vector3 radians_ = {};  // in the order of the factors
};

template <Axis First, Axis Second, Axis Third>
struct OrderedEulerAngles : EulerAnglesRepresentation {
  OrderedEulerAngles() : EulerAnglesRepresentation({First, Second, Third}) {}
};

using EulerAnglesXYZ = OrderedEulerAngles<Axis::kX, Axis::kY, Axis::kZ>;
using EulerAnglesXZY = OrderedEulerAngles<Axis::kX, Axis::kZ, Axis::kY>;
using EulerAnglesYXZ = OrderedEulerAngles<Axis::kY, Axis::kX, Axis::kZ>;
using EulerAnglesYZX = OrderedEulerAngles<Axis::kY, Axis::kZ, Axis::kX>;
using EulerAnglesZXY = OrderedEulerAngles<Axis::kZ, Axis::kX, Axis::kY>;
using EulerAnglesZYX = OrderedEulerAngles<Axis::kZ, Axis::kY, Axis::kX>;

}  // namespace kov::pat
