/*
 * Converts rotations between quaternions, matrices and axis with angle. The formulas expect unit
 * length, so QuaternionSet normalises what callers supply, and QuaternionFromMatrix normalises its
 * own result. An axis with an angle is stored by way of its quaternion.
 */
#include "foundation/geometry/quaternion.h"

#include <cmath>

#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

constexpr double kSquaredLengthTolerance = 1e-14;
constexpr double kMinUsableTrace = 1e-5;

double SquaredLength(const Quaternion& q) { return q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z; }

Quaternion Normalized(const Quaternion& q) {
  const double factor = 1 / std::sqrt(SquaredLength(q));
  return {q.w * factor, q.x * factor, q.y * factor, q.z * factor};
}

}  // namespace

Matrix3x3 QuaternionToMatrix(const Quaternion& q) {
  const auto [w, x, y, z] = q;
  // Subtracting from 1 on the diagonal makes the zero quaternion give the identity instead of a
  // zero matrix.
  return {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z,     2 * x * z + 2 * w * y,  //
          2 * x * y + 2 * w * z,     1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x,  //
          2 * x * z - 2 * w * y,     2 * y * z + 2 * w * x,     1 - 2 * x * x - 2 * y * y};
}

// Each branch writes the quaternion times four times one of its components, chosen so as not to be close to zero.
Quaternion QuaternionFromMatrix(const Matrix3x3& rotation) {
  const auto [xx, xy, xz, yx, yy, yz, zx, zy, zz] = rotation;
  // For a rotation this equals 4 w w. Half a turn about X has the diagonal 1, -1, -1 and gives 0,
  // so the next branch takes over and yields (0, 1, 0, 0).
  const double trace = xx + yy + zz + 1;
  if (trace > kMinUsableTrace) return Normalized({trace, zy - yz, xz - zx, yx - xy});
  if (xx > yy && xx > zz) return Normalized({zy - yz, xx + 1 - yy - zz, yx + xy, zx + xz});
  if (yy > zz) return Normalized({xz - zx, yx + xy, yy + 1 - xx - zz, zy + yz});
  return Normalized({yx - xy, zx + xz, zy + yz, zz + 1 - xx - yy});
}

Quaternion QuaternionFromAxisAngle(const AxisAngle& rotation) {
  const double half = rotation.degrees * kRadiansPerDegree / 2;
  const double sine = std::sin(half);
  return {std::cos(half), sine * rotation.axis[0], sine * rotation.axis[1], sine * rotation.axis[2]};
}

AxisAngle QuaternionToAxisAngle(const Quaternion& q) {
  const double squaredSine = q.x * q.x + q.y * q.y + q.z * q.z;
  // The vector part is shorter than 1e-7 here, too short to give a reliable axis.
  if (squaredSine < kSquaredLengthTolerance) return {};
  const double factor = 1 / std::sqrt(squaredSine);
  // The angle runs from 0 to 360: w = -0.5 gives 240 degrees. The test on w keeps acos within its
  // domain when rounding has pushed w past 1.
  return {{q.x * factor, q.y * factor, q.z * factor}, std::abs(q.w) < 1 ? 2 * std::acos(q.w) * kDegreesPerRadian : 0};
}

void QuaternionRepresentation::QuaternionSet(const Quaternion& q) {
  quaternion_ = q;
  const double squaredLength = SquaredLength(q);
  // A length already within tolerance is kept bit for bit and not marked, so setting a value that
  // was read back does not count as an adjustment.
  if (squaredLength == 0 || std::abs(squaredLength - 1) <= kSquaredLengthTolerance) return;
  // The limit applies to the square, so lengths below 1e-7 become zero, while (0, 0, 0, 2) becomes
  // (0, 0, 0, 1).
  quaternion_ = squaredLength < kSquaredLengthTolerance ? Quaternion{0, 0, 0, 0} : Normalized(q);
  MarkAdjusted();
}

}  // namespace kov::pat
