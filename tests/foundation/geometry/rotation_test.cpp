/*
 * Checks 3D rotations and rigid poses in their various representations. Rodrigues builds a
 * reference matrix from an axis and an angle, Pose packs it into a rigid transform, and RotationOf
 * unpacks what a representation gives back. Most tests go both ways, setting parameters and
 * reading the matrix, then setting the matrix and reading the parameters. The matrix
 * representations are also sent through host buffers laid over plain arrays.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string_view>

#include "foundation/geometry/euler_angles.h"
#include "foundation/geometry/matrix_representations.h"
#include "foundation/geometry/quaternion.h"
#include "foundation/geometry/rigid_transform3d.h"
#include "foundation/linalg/matrix_checks.h"
#include "foundation/resources/host_id_holder.h"

namespace kov::pat {
namespace {

using namespace kov::test;

constexpr Vector3 kAxes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// The components 2, -3 and 6 have length 7, so this is a unit vector with no zero component and no
// two of equal size.
constexpr Vector3 kSkewAxis{2.0 / 7, -3.0 / 7, 6.0 / 7};

Matrix Rodrigues(const Vector3& axis, double degrees) {
  const double angle = degrees * std::numbers::pi / 180;
  // k is the cross product matrix of the axis, and the result is I + sin(angle) k + (1 -
  // cos(angle)) k². This holds only for an axis of unit length. For 90 degrees about Z, k² is
  // diag(-1, -1, 0), which leaves {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}.
  const Matrix k{{0, -axis[2], axis[1]}, {axis[2], 0, -axis[0]}, {-axis[1], axis[0], 0}};
  const Matrix squared = Times(k, k);
  Matrix rotation = Matrix::Identity(3);
  for (int i = 0; i < 9; ++i) {
    rotation.Data()[i] += std::sin(angle) * k.Data()[i] + (1 - std::cos(angle)) * squared.Data()[i];
  }
  return rotation;
}

RigidTransform3D Pose(const Matrix& rotation, const Vector3& translation = {}) {
  RigidTransform3D pose{{}, translation};
  // The rotation must have exactly nine elements, stored row by row, as the copy runs to the end
  // of the matrix.
  std::copy(rotation.begin(), rotation.end(), pose.rotation.begin());
  return pose;
}

Matrix RotationOf(const RigidTransform3D& pose) { return Matrix(pose.rotation.data(), 3, 3); }
Matrix RotationOf(const RotationRepresentation& representation) {
  return RotationOf(RigidTransform3D().SetFromRotation(representation));
}
Vector AsVector(const Vector3& values) { return Vector(values.data(), 3); }

TEST(RigidTransform3D, ComposesAndInverts) {
  TranslationRepresentation shift;
  RotationAboutZ turn;
  shift.SetParameters({1, 0, 5});
  turn.SetParameters(90);
  const auto shiftThenTurn = RigidTransform3D::Compose(shift.GetRigidTransform(), turn.GetRigidTransform());
  // The first argument of Compose acts first: (1, 0, 5) is turned to (0, 1, 5). In the other order
  // the shift would stay (1, 0, 5).
  EXPECT_TRUE(Near(AsVector(shiftThenTurn.translation), {0, 1, 5}));

  const RigidTransform3D pose = Pose(Rodrigues(kSkewAxis, 50), {1, 2, 3});
  EXPECT_TRUE(
      Near(RotationOf(RigidTransform3D::Compose(pose, shiftThenTurn)), Times(RotationOf(turn), RotationOf(pose))));
  RigidTransform3D inverse = pose;
  inverse.Invert();
  const auto nothing = RigidTransform3D::Compose(pose, inverse);
  EXPECT_TRUE(Near(RotationOf(nothing), RotationOf(IdentityRepresentation())));
  EXPECT_TRUE(Near(AsVector(nothing.translation), Vector(3)));
}

TEST(RigidTransform3D, ComparesRelativelyAndNeverMatchesNaN) {
  const struct {
    double a, b;
    bool equal, nearlyEqual;
  } cases[] = {{0, 0, true, true},        {1, 1 + 1e-12, false, true}, {1, 1 + 1e-8, false, false},
               {0, 1e-300, false, false}, {kNaN, 1, false, false},     {kNaN, kNaN, false, false}};
  // The tolerance is relative, so 1e-300 is not near 0 although the difference is tiny. NaN
  // differs even from itself, which rules out a bytewise comparison.
  for (const auto& [a, b, equal, nearlyEqual] : cases) {
    EXPECT_EQ((RigidTransform3D{{a}}.Equals({{b}})), equal);
    EXPECT_EQ((RigidTransform3D{{a}}.NearlyEquals({{b}}, 1e-9)), nearlyEqual);
    EXPECT_EQ((RigidTransform3D{{}, {0, 0, a}}.NearlyEquals({{}, {0, 0, b}}, 1e-9)), nearlyEqual);
  }
}

TEST(RigidTransform3D, ReorthonormalizeRemovesAStretchButNotAReflection) {
  // The stretch is symmetric and positive definite, so the orthogonal factor is the nearest
  // orthogonal matrix to the product. Orthogonalising column by column would keep the direction of
  // the tilted first column and miss it.
  const Matrix stretch{{1.1, 0.02, 0}, {0.02, 0.9, 0.01}, {0, 0.01, 1}};
  for (const Matrix& orthogonal : {Rodrigues(kSkewAxis, 50), Matrix{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}) {
    RigidTransform3D pose = Pose(Times(orthogonal, stretch));
    pose.Reorthonormalize();
    EXPECT_TRUE(Near(RotationOf(pose), orthogonal));
  }
}

TEST(Quaternion, AgreesWithRodriguesFormula) {
  // X, Y and Z each have the largest component in some axis, and at 180 degrees the scalar part of
  // the quaternion vanishes, so the matrix conversion must work from different components.
  for (const Vector3& axis : {kAxes[0], kSkewAxis, Vector3{6.0 / 7, 2.0 / 7, 3.0 / 7}, {3.0 / 7, -6.0 / 7, 2.0 / 7}}) {
    for (const double degrees : {10.0, 90.0, 179.9, 180.0, 300.0}) {
      const Matrix expected = Rodrigues(axis, degrees);
      AxisAngleRepresentation rotation;
      rotation.SetParameters({axis, degrees});
      EXPECT_TRUE(Near(RotationOf(rotation), expected));
      EXPECT_TRUE(Near(AsVector(rotation.GetParameters().axis), AsVector(axis)));
      EXPECT_NEAR(rotation.GetParameters().degrees, degrees, 1e-11);
      rotation.SetRigidTransform(Pose(expected));
      // Only the matrix is compared after this conversion, because the opposite axis with 360
      // minus the angle describes the same rotation.
      EXPECT_TRUE(Near(RotationOf(rotation), expected));
      EXPECT_FALSE(rotation.IsAdjusted());
    }
  }
  // Without a rotation there is no axis to report, and the zero vector stands for that.
  EXPECT_EQ(AxisAngleRepresentation().GetParameters().axis, Vector3());
}

TEST(Quaternion, IsNormalisedWhenSet) {
  const struct {
    Quaternion given, stored;
    bool adjusted;
  } cases[] = {{{0, 2, 0, 0}, {0, 1, 0, 0}, true}, {{0, 0, 0, 0}, {0, 0, 0, 0}, false}, {{1e-8}, {0, 0, 0, 0}, true}};
  // A quaternion too short to normalise is stored as zero and counts as adjusted, while one that
  // is zero already does not.
  for (const auto& [given, stored, adjusted] : cases) {
    QuaternionRepresentation rotation;
    rotation.SetParameters(given);
    EXPECT_EQ(rotation.GetParameters(), stored);
    EXPECT_EQ(rotation.IsAdjusted(), adjusted);
  }
}

TEST(EulerAngles, MultiplyInTheNamedOrderAndComeBackFromTheMatrix) {
  std::pair<std::string_view, EulerAnglesRepresentation> orders[] = {
      {"XYZ", EulerAnglesXYZ()}, {"XZY", EulerAnglesXZY()}, {"YXZ", EulerAnglesYXZ()},
      {"YZX", EulerAnglesYZX()}, {"ZXY", EulerAnglesZXY()}, {"ZYX", EulerAnglesZYX()}};
  for (auto& [name, euler] : orders) {
    // The middle angles 20 and 290 have a positive cosine. That selects one of two equivalent
    // triples: {200, 290, 130} is the same rotation as {20, 250, 310}.
    for (const Vector3& degrees : {Vector3{30, 20, 10}, {200, 290, 130}, {30, 90, 10}, {130, 270, 50}}) {
      Matrix expected = Matrix::Identity(3);
      Vector3 byAxis;
      for (int i = 0; i < 3; ++i) {
        expected = Times(expected, Rodrigues(kAxes[name[i] - 'X'], degrees[i]));
        // degrees follows the letters of the name, byAxis follows X, Y, Z. For ZXY, {30, 20, 10}
        // becomes {20, 10, 30}.
        byAxis[name[i] - 'X'] = degrees[i];
      }
      euler.SetAnglesDegrees(byAxis);
      EXPECT_TRUE(Near(RotationOf(euler), expected)) << name;
      EXPECT_TRUE(Near(AsVector(euler.GetParameters()), AsVector(degrees))) << name;

      euler.SetRigidTransform(Pose(expected));
      EXPECT_TRUE(Near(RotationOf(euler), expected)) << name;
      // With the middle angle at 90 or 270 the outer two axes line up and only a combination of
      // their angles is determined. The third is then set to exactly 0 and the first takes up the
      // whole turn.
      const bool gimbalLock = degrees[1] == 90 || degrees[1] == 270;
      EXPECT_TRUE(gimbalLock ? euler.GetParameters()[2] == 0
                             : Near(AsVector(euler.GetAnglesDegrees()), AsVector(byAxis)));
    }
  }
}

TEST(PlanarTransformFlag, NeedsNoLiftAndHardlyAnyTilt) {
  const auto flagOf = [](const RigidTransform3D& pose) {
    PlanarTransformFlag flag;
    flag.SetRigidTransform(pose);
    return flag.GetParameters();
  };
  EXPECT_EQ(flagOf(Pose(Rodrigues(kAxes[2], 45), {5, 6, 0})), 1);
  // The lift must be exactly zero, whereas a tilt passes at 0.01 degrees and fails at 0.02. Shifts
  // in the plane and turns about Z do not count.
  EXPECT_EQ(flagOf(Pose(Rodrigues(kAxes[2], 45), {5, 6, 1e-300})), 0);
  EXPECT_EQ(flagOf(Pose(Rodrigues(kAxes[0], 0.01))), 1);
  EXPECT_EQ(flagOf(Pose(Rodrigues(kAxes[1], 0.02))), 0);
}

template <typename Element, size_t Count>
HostBufferHolder ArrayOver(std::array<Element, Count>& elements, PixelType type) {
  constexpr int64_t kSide = Count == 9 ? 3 : 4;
  // The buffer lies over the caller's array, so writes show up there. The type passed has to match
  // Element. The temporary holder lives until the end of the calling statement, long enough for
  // its Id to be used.
  return HostBufferHolder(HostBufCreate2d(elements.data(), {kSide, kSide}, kSide, type, BufferUse::kArray));
}

TEST(MatrixRepresentations, TravelThroughFloatAndDoubleArraysOnly) {
  const RigidTransform3D pose{{0, -1, 0, 1, 0, 0, 0, 0, 1}, {5, 6, 7}};
  HomogeneousMatrixRepresentation written;
  written.SetRigidTransform(pose);
  std::array<float, 16> floats{};
  std::array<uint8_t, 16> bytes{};
  written.WriteHomogeneousMatrix(ArrayOver(floats, PixelType::kFloat).Id());
  written.WriteHomogeneousMatrix(ArrayOver(bytes, PixelType::kUint8).Id());
  EXPECT_EQ(floats, (std::array<float, 16>{0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}));
  EXPECT_EQ(bytes, (std::array<uint8_t, 16>{}));

  HomogeneousMatrixRepresentation read;
  read.ReadHomogeneousMatrix(ArrayOver(floats, PixelType::kFloat).Id());
  // The zero bytes would be no valid rotation, so the pose read from the floats surviving as valid
  // shows that the byte array was ignored.
  read.ReadHomogeneousMatrix(ArrayOver(bytes, PixelType::kUint8).Id());
  EXPECT_TRUE(read.GetRigidTransform().Equals(pose));
  EXPECT_TRUE(read.IsValid());

  RotationMatrixRepresentation rotation;
  rotation.SetRigidTransform(pose);
  Matrix3x3 doubles{};
  rotation.WriteRotationMatrix(ArrayOver(doubles, PixelType::kDouble).Id());
  EXPECT_EQ(doubles, pose.rotation);
}

TEST(MatrixRepresentations, SayWhyAMatrixIsNoRotation) {
  for (const double zz : {-1.0, 1.00001, kNaN}) {
    Matrix3x3 small{1, 0, 0, 0, 1, 0, 0, 0, zz};
    std::array<double, 16> large{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, zz};
    RotationMatrixRepresentation rotation;
    HomogeneousMatrixRepresentation homogeneous;
    rotation.ReadRotationMatrix(ArrayOver(small, PixelType::kDouble).Id());
    homogeneous.ReadHomogeneousMatrix(ArrayOver(large, PixelType::kDouble).Id());
    EXPECT_FALSE(rotation.IsValid());
    // NaN < 0 is false, so NaN is expected to give the message about orthonormality, as 1.00001
    // does.
    EXPECT_STREQ(rotation.ErrorMessage(),
                 zz < 0 ? L"The rotation matrix has a negative determinant (it should be +1, not -1)."
                        : L"The rotation matrix is not orthonormal.");
    EXPECT_STREQ(homogeneous.ErrorMessage(),
                 zz < 0 ? L"The rotation sub-matrix has a negative determinant (it should be +1, not -1)."
                        : L"The rotation sub-matrix of the homogeneous matrix is not orthonormal.");
  }
}

}  // namespace
}  // namespace kov::pat
