// The family of ways to write down a rotation in space, and its simplest members.
// Callers give and get angles in degrees. A rotation about an axis follows the right-hand rule.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/geometry/rigid_transform3d.h"
#include "host/host_api.h"

namespace kov::pat {

class RotationRepresentation {
 public:
  virtual ~RotationRepresentation() = default;

  // What a representation does not hold comes out as the identity.
  virtual RigidTransform3D GetRigidTransform() const = 0;

  // Both marks stay once they are set.
  bool IsValid() const { return errorMessage_ == nullptr; }
  bool IsAdjusted() const { return adjusted_; }
  // Of the last validation that failed; null while valid.
  const wchar_t* ErrorMessage() const { return errorMessage_; }

  // The message must outlive the object.
  void SetError(const wchar_t* message) { errorMessage_ = message; }
  void MarkAdjusted() { adjusted_ = true; }

 private:
  bool adjusted_ = false;
  const wchar_t* errorMessage_ = nullptr;
};

inline RigidTransform3D RotationToRigidTransform(const RotationRepresentation& representation) {
  return representation.GetRigidTransform();
}

class IdentityRepresentation : public RotationRepresentation {
 public:
  RigidTransform3D GetRigidTransform() const override { return {}; }
};

class TranslationRepresentation : public RotationRepresentation {
 public:
  RigidTransform3D GetRigidTransform() const override { return {kIdentity3x3, translation_}; }

  void SetParameters(const Vector3& translation) { translation_ = translation; }
  Vector3 GetParameters() const { return translation_; }

 private:
  Vector3 translation_ = {};
};

enum class Axis { kX, kY, kZ };

Matrix3x3 ElementaryRotation(Axis axis, double radians);

template <Axis About>
class SingleAxisRotation : public RotationRepresentation {
 public:
  RigidTransform3D GetRigidTransform() const override { return {ElementaryRotation(About, radians_)}; }

  void SetParameters(double degrees) { radians_ = degrees * kRadiansPerDegree; }

 private:
  double radians_ = 0;
};

using RotationAboutX = SingleAxisRotation<Axis::kX>;
using RotationAboutY = SingleAxisRotation<Axis::kY>;
using RotationAboutZ = SingleAxisRotation<Axis::kZ>;

// Whether a pose keeps the XY plane in itself.
class PlanarTransformFlag {
 public:
  void SetRigidTransform(const RigidTransform3D& pose);
  // 1 or 0.
  double GetParameters() const { return isPlanar_ ? 1 : 0; }

 private:
  bool isPlanar_ = false;
};

// A flag with five words, all starting at zero. The library gives them no meaning.
struct FlagWordRecord {
  bool flag = false;
  std::array<int64_t, 4> longWords = {};
  int32_t word = 0;
};

}  // namespace kov::pat
