// Poses in space.
#pragma once

#include <array>

namespace kov::pat {

class RotationRepresentation;

using Vector3 = std::array<double, 3>;
// In row order; acts on column vectors.
using Matrix3x3 = std::array<double, 9>;

inline constexpr Matrix3x3 kIdentity3x3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

Matrix3x3 MultiplyMatrix3x3(const Matrix3x3& a, const Matrix3x3& b);
double Determinant3x3(const Matrix3x3& matrix);
// The squared Frobenius norm of matrix transpose(matrix) - I.
double OrthonormalityError(const Matrix3x3& matrix);

// Equal, or closer than `tolerance` times the larger magnitude. NaN equals nothing.
bool NearlyEqual(double a, double b, double tolerance);

// p' = rotation p + translation. Starts as the identity.
struct RigidTransform3D {
  Matrix3x3 rotation = kIdentity3x3;
  Vector3 translation = {};

  RigidTransform3D& SetFromRotation(const RotationRepresentation& representation);

  void Invert();
  // The pose that applies `first`, then `second`.
  static RigidTransform3D Compose(const RigidTransform3D& first, const RigidTransform3D& second);

  bool Equals(const RigidTransform3D& other) const;
  // NearlyEqual for each of the twelve elements.
  bool NearlyEquals(const RigidTransform3D& other, double tolerance) const;

  // Replaces the rotation by the nearest orthogonal matrix, which may be a reflection. One that is not finite stays.
  void Reorthonormalize();
};

}  // namespace kov::pat
