/*
 * Moves rotation matrices between host arrays and members of doubles, and checks them after
 * reading. A read fills the member through ReadArray, then Validate fetches the rotation through
 * GetRigidTransform, so that one check serves both the 3 x 3 and the 4 x 4 form. Writing makes no
 * such check. Float arrays pass through a temporary vector in both directions.
 */
#include "foundation/geometry/matrix_representations.h"

#include <algorithm>
#include <span>
#include <vector>

namespace kov::pat {
namespace {

// Limits a sum of nine squared deviations, not a single one. A matrix rounded to float still
// passes: deviations near 1e-7 add up to about 9e-14.
constexpr double kMaxOrthonormalityError = 1e-12;

constexpr PixelRect kRotationArea{0, 0, 3, 3};
constexpr PixelRect kHomogeneousArea{0, 0, 4, 4};

struct ValidationMessages {
  const wchar_t* notOrthonormal;
  const wchar_t* reflection;
};

constexpr ValidationMessages kRotationMessages{
    L"The rotation matrix is not orthonormal.",
    L"The rotation matrix has a negative determinant (it should be +1, not -1)."};
constexpr ValidationMessages kHomogeneousMessages{
    L"The rotation sub-matrix of the homogeneous matrix is not orthonormal.",
    L"The rotation sub-matrix has a negative determinant (it should be +1, not -1)."};

void Validate(RotationRepresentation& representation, const ValidationMessages& messages) {
  const Matrix3x3 rotation = representation.GetRigidTransform().rotation;
  // Written as a negated <= so that a matrix with NaN, for which every comparison is false, is
  // reported too.
  if (!(OrthonormalityError(rotation) <= kMaxOrthonormalityError)) {
    representation.SetError(messages.notOrthonormal);
  } else if (Determinant3x3(rotation) < 0) {
    // An orthonormal matrix has determinant +1 or -1 up to rounding, so the sign alone reveals a
    // reflection such as diag(1, 1, -1).
    representation.SetError(messages.reflection);
  }
}

// The byte count comes from the span, so its length must match the area: 9 elements for 3 x 3, 16
// for 4 x 4.
void ReadArray(KovId array, PixelRect area, std::span<double> elements) {
  const PixelType type = ImagePixelType(array);
  if (type == PixelType::kDouble) {
    HostBufGet2d(array, area, elements.data(), elements.size_bytes());
  } else if (type == PixelType::kFloat) {
    std::vector<float> floats(elements.size());
    // The copy depends on the result of the host call; without it the elements keep their former
    // values, and those are what the caller then validates.
    if (HostBufGet2d(array, area, floats.data(), std::span(floats).size_bytes())) {
      std::copy(floats.begin(), floats.end(), elements.begin());
    }
  }
}

void WriteArray(KovId array, PixelRect area, std::span<const double> elements) {
  const PixelType type = ImagePixelType(array);
  if (type == PixelType::kDouble) {
    HostBufPut2d(array, area, elements.data(), elements.size_bytes());
  } else if (type == PixelType::kFloat) {
    const std::vector<float> floats(elements.begin(), elements.end());
    HostBufPut2d(array, area, floats.data(), std::span(floats).size_bytes());
  }
}

}  // namespace

void RotationMatrixRepresentation::ReadRotationMatrix(KovId array) {
  ReadArray(array, kRotationArea, rotation_);
  Validate(*this, kRotationMessages);
}

void RotationMatrixRepresentation::WriteRotationMatrix(KovId array) const {
  WriteArray(array, kRotationArea, rotation_);
}

RigidTransform3D HomogeneousMatrixRepresentation::GetRigidTransform() const {
  const auto& m = matrix_;
  // Skips every fourth element, which is the translation, and leaves out the last row.
  return {{m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}, {m[3], m[7], m[11]}};
}

void HomogeneousMatrixRepresentation::SetRigidTransform(const RigidTransform3D& pose) {
  const auto& [r, t] = pose;
  // Also resets the last row to 0, 0, 0, 1, whatever an earlier read had stored there.
  matrix_ = {r[0], r[1], r[2], t[0],  //
             r[3], r[4], r[5], t[1],  //
             r[6], r[7], r[8], t[2],  //
             0,    0,    0,    1};
}

void HomogeneousMatrixRepresentation::ReadHomogeneousMatrix(KovId array) {
  ReadArray(array, kHomogeneousArea, matrix_);
  Validate(*this, kHomogeneousMessages);
}

void HomogeneousMatrixRepresentation::WriteHomogeneousMatrix(KovId array) const {
  WriteArray(array, kHomogeneousArea, matrix_);
}

}  // namespace kov::pat
