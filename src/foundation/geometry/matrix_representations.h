// Poses as matrices that travel in host arrays of floats or doubles.
//
// An array of another type is neither read nor written. After a read the rotation is validated; a matrix that fails
// stays stored, and the object tells why.
#pragma once

#include <array>

#include "foundation/geometry/rotation_representation.h"
#include "host/host_api.h"

namespace kov::pat {

// 3 x 3.
class RotationMatrixRepresentation : public RotationRepresentation {
 public:
  RigidTransform3D GetRigidTransform() const override { return {rotation_}; }
  void SetRigidTransform(const RigidTransform3D& pose) { rotation_ = pose.rotation; }

  void ReadRotationMatrix(KovId array);
  void WriteRotationMatrix(KovId array) const;

 private:
  Matrix3x3 rotation_ = kIdentity3x3;
};

// 4 x 4, with the translation in the last column. The last row is kept as it was read, unchecked.
class HomogeneousMatrixRepresentation : public RotationRepresentation {
 public:
  HomogeneousMatrixRepresentation() { SetRigidTransform({}); }

  RigidTransform3D GetRigidTransform() const override;
  void SetRigidTransform(const RigidTransform3D& pose);

  void ReadHomogeneousMatrix(KovId array);
  void WriteHomogeneousMatrix(KovId array) const;

 private:
  std::array<double, 16> matrix_;
};

}  // namespace kov::pat
