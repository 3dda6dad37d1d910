/*
 * Converts between a rotation matrix and three angles about distinct coordinate axes. The angles
 * are stored in radians in the order of the factors, and degrees appear only in the setters and
 * getters. The variants by axis reorder their values through the axis order or its inverse, then
 * rely on SetParameters and GetParameters for the units.
 */
#include "foundation/geometry/euler_angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

constexpr double kGimbalLockTolerance = 1e-8;

int IndexOf(Axis axis) { return static_cast<int>(axis); }

}  // namespace

Matrix3x3 EulerAnglesToMatrix(const EulerOrder& order, const Vector3& radians) {
  const auto factor = [&](int position) { return ElementaryRotation(order[position], radians[position]); };
  return MultiplyMatrix3x3(MultiplyMatrix3x3(factor(0), factor(1)), factor(2));
}

// With rows and columns numbered by factor, the six orders differ only in whether they run through X, Y, Z cyclically.
Vector3 EulerAnglesFromMatrix(const EulerOrder& order, const Matrix3x3& rotation) {
  const auto at = [&](int row, int column) { return rotation[3 * IndexOf(order[row]) + IndexOf(order[column])]; };
  // With X, Y, Z as 0, 1, 2, the order YZX is cyclic and gives 1, while XZY gives -1.
  const double sign = IndexOf(order[1]) == (IndexOf(order[0]) + 1) % 3 ? 1 : -1;
  // Rounding can push the element slightly past 1, where asin would return NaN.
  const double sine = std::min(std::max(-1.0, sign * at(0, 2)), 1.0);
  // Near 90 degrees the cosine of the second angle vanishes, and with it all four elements that
  // the general formula passes to atan2. Only a combination of the first and third angles is then
  // determined, so the first takes all of it.
  if (1 - std::abs(sine) < kGimbalLockTolerance) {
    return {std::atan2(sign * at(2, 1), at(1, 1)), std::copysign(std::numbers::pi / 2, sine), 0};
  }
  return {std::atan2(-sign * at(1, 2), at(2, 2)), std::asin(sine), std::atan2(-sign * at(0, 1), at(0, 0))};
}

std::array<int, 3> EulerAnglesRepresentation::GetAxisOrder() const {
  std::array<int, 3> positions{};
  // Inverts the permutation: for YZX the result is {2, 0, 1}, since X stands last.
  for (int position = 0; position < 3; ++position) positions[IndexOf(order_[position])] = position;
  return positions;
}

void EulerAnglesRepresentation::SetParameters(const Vector3& degrees) {
  std::transform(degrees.begin(), degrees.end(), radians_.begin(),
                 [](double angle) { return angle * kRadiansPerDegree; });
}

Vector3 EulerAnglesRepresentation::GetParameters() const {
  Vector3 degrees;
  std::transform(radians_.begin(), radians_.end(), degrees.begin(),
                 [](double angle) { return NormalizeAngle360(angle * kDegreesPerRadian); });
  return degrees;
}

void EulerAnglesRepresentation::SetAnglesDegrees(const Vector3& degrees) {
  SetParameters({degrees[IndexOf(order_[0])], degrees[IndexOf(order_[1])], degrees[IndexOf(order_[2])]});
}

Vector3 EulerAnglesRepresentation::GetAnglesDegrees() const {
  const Vector3 byFactor = GetParameters();
  const auto [x, y, z] = GetAxisOrder();
  return {byFactor[x], byFactor[y], byFactor[z]};
}

}  // namespace kov::pat
