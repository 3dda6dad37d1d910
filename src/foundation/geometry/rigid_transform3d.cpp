/*
 * Composes, inverts and compares poses, and restores rotations that have drifted from
 * orthogonality. Products, determinants and the singular value decomposition come from the general
 * matrix routines, so the fixed arrays are copied into Matrix objects and back by ToMatrix and
 * ToElements. Transposing and applying a rotation to a vector are written out by element.
 */
#include "foundation/geometry/rigid_transform3d.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/rotation_representation.h"
#include "foundation/linalg/lu.h"
#include "foundation/linalg/products.h"
#include "foundation/linalg/svd.h"

namespace kov::pat {
namespace {

Matrix ToMatrix(const Matrix3x3& elements) { return Matrix(elements.data(), 3, 3); }

// The matrix must hold exactly nine elements, since the copy runs over its length and not that of
// the array.
Matrix3x3 ToElements(const Matrix& matrix) {
  Matrix3x3 elements;
  std::copy(matrix.begin(), matrix.end(), elements.begin());
  return elements;
}

Matrix3x3 Transposed(const Matrix3x3& m) { return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }

Vector3 Rotated(const Matrix3x3& m, const Vector3& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

}  // namespace

Matrix3x3 MultiplyMatrix3x3(const Matrix3x3& a, const Matrix3x3& b) {
  Matrix product(3);
  Multiply(ToMatrix(a), ToMatrix(b), product);
  return ToElements(product);
}

double Determinant3x3(const Matrix3x3& matrix) { return Determinant(ToMatrix(matrix)); }

double OrthonormalityError(const Matrix3x3& matrix) {
  // A rotation scaled by 1.001 leaves about 0.002 on each diagonal element, giving an error near
  // 1.2e-5. A reflection gives 0 just as a rotation does.
  Matrix excess = ToMatrix(MultiplyMatrix3x3(matrix, Transposed(matrix)));
  Subtract(excess, Matrix::Identity(3), excess);
  return InnerProduct(excess, excess);
}

bool NearlyEqual(double a, double b, double tolerance) {
  // The equality test covers two zeros, which fail the strict comparison, and equal infinities,
  // whose difference is NaN. As the tolerance is relative, 0 and 1e-17 are not nearly equal at a
  // tolerance of 1e-9.
  return a == b || std::abs(a - b) < std::max(std::abs(a), std::abs(b)) * tolerance;
}

RigidTransform3D& RigidTransform3D::SetFromRotation(const RotationRepresentation& representation) {
  // Assigns the whole pose, so the former translation is replaced as well.
  return *this = RotationToRigidTransform(representation);
}

void RigidTransform3D::Invert() {
  // The transpose is the inverse only while the rotation is orthonormal. It has to come first,
  // because the new translation is the old one turned by the inverse rotation and negated.
  rotation = Transposed(rotation);
  translation = Rotated(rotation, translation);
  for (double& component : translation) component = -component;
}

RigidTransform3D RigidTransform3D::Compose(const RigidTransform3D& first, const RigidTransform3D& second) {
  // Follows from R2 (R1 p + t1) + t2: the second rotation also turns the first translation, and
  // the second translation is added unturned.
  RigidTransform3D both{MultiplyMatrix3x3(second.rotation, first.rotation),
                        Rotated(second.rotation, first.translation)};
  for (size_t i = 0; i < both.translation.size(); ++i) both.translation[i] += second.translation[i];
  return both;
}

bool RigidTransform3D::Equals(const RigidTransform3D& other) const {
  return rotation == other.rotation && translation == other.translation;
}

bool RigidTransform3D::NearlyEquals(const RigidTransform3D& other, double tolerance) const {
  const auto near = [tolerance](double a, double b) { return NearlyEqual(a, b, tolerance); };
  return std::equal(rotation.begin(), rotation.end(), other.rotation.begin(), near) &&
         std::equal(translation.begin(), translation.end(), other.translation.begin(), near);
}

void RigidTransform3D::Reorthonormalize() {
  SvdFactors svd;
  if (svd.Decompose(ToMatrix(rotation)) != NumericStatus::kOk) return;
  // With the rotation as U S transpose(V), leaving out S sets all stretching to 1: diag(1.1, 1,
  // 0.9) becomes the identity. The product overwrites svd.u, which is not needed afterwards.
  MultiplyABt(svd.u, svd.v, svd.u);
  rotation = ToElements(svd.u);
}

}  // namespace kov::pat
