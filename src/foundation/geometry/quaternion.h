// Rotations as unit quaternions, and as an axis with an angle.
#pragma once

#include "foundation/geometry/rotation_representation.h"

namespace kov::pat {

struct Quaternion {
  double w = 1;  // the scalar part
  double x = 0;
  double y = 0;
  double z = 0;

  bool operator==(const Quaternion&) const = default;
};

struct AxisAngle {
  Vector3 axis = {};
  double degrees = 0;
};

Matrix3x3 QuaternionToMatrix(const Quaternion& q);
Quaternion QuaternionFromMatrix(const Matrix3x3& rotation);
// The axis is taken as it is: one that is not of unit length changes the angle.
Quaternion QuaternionFromAxisAngle(const AxisAngle& rotation);
// All zero when there is no rotation to speak of.
AxisAngle QuaternionToAxisAngle(const Quaternion& q);

class QuaternionRepresentation : public RotationRepresentation {
 public:
  RigidTransform3D GetRigidTransform() const override { return {QuaternionToMatrix(quaternion_)}; }
  void SetRigidTransform(const RigidTransform3D& pose) { quaternion_ = QuaternionFromMatrix(pose.rotation); }

  // Normalises the quaternion, or zeroes one that is too short for that, and marks either as an adjustment.
  // The zero quaternion stays as it is and acts as the identity.
  void QuaternionSet(const Quaternion& q);

  void SetParameters(const Quaternion& q) { QuaternionSet(q); }
  Quaternion GetParameters() const { return quaternion_; }

 private:
  Quaternion quaternion_;
};

class AxisAngleRepresentation : public QuaternionRepresentation {
 public:
  void SetParameters(const AxisAngle& rotation) { QuaternionSet(QuaternionFromAxisAngle(rotation)); }
  AxisAngle GetParameters() const { return QuaternionToAxisAngle(QuaternionRepresentation::GetParameters()); }
};

}  // namespace kov::pat
