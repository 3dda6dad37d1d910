/*
 * Builds an elementary transform and stores it in a matrix, alone or multiplied with what was
 * there. The matrix is brought to 3 x 3 first, because FirstTwoRows views its first six elements
 * as an affine transform. The result is written into an identity matrix, whose last row thus stays
 * 0, 0, 1.
 */
#include "foundation/geometry/plane_transform.h"

#include "foundation/geometry/affine2d.h"
#include "foundation/linalg/products.h"
#include "host/host_api.h"

namespace kov::pat {
namespace {

constexpr int64_t kSize = 3;

std::span<double, 6> FirstTwoRows(Matrix& matrix) { return std::span<double, 6>(matrix.Data(), 6); }

Affine2D ElementaryTransform(PlaneTransformKind kind, double v, double w, const Affine2D& ifUnknown) {
  switch (kind) {
    case PlaneTransformKind::kIdentity:
      return {};
    case PlaneTransformKind::kRotation: {
      const auto [sine, cosine] = SineCosineOfDegrees(v);
      // With y pointing down, v = 90 takes (1, 0) to (0, -1), which is upwards on screen.
      return {.a = cosine, .b = sine, .c = -sine, .d = cosine};
    }
    case PlaneTransformKind::kScale:
      return {.a = v, .d = w};
    case PlaneTransformKind::kShearX:
      return {.b = -v};
    case PlaneTransformKind::kShearY:
      return {.c = -v};
    case PlaneTransformKind::kTranslation:
      return {.tx = v, .ty = w};
  }
  return ifUnknown;
}

}  // namespace

void MakePlaneTransform(Matrix& matrix, PlaneTransformKind kind, Composition composition, double v, double w) {
  if (matrix.Count() < kSize * kSize) matrix = Matrix::Identity(kSize);
  matrix.Resize(kSize, kSize, false);
  Matrix elementary = Matrix::Identity(kSize);
  ElementaryTransform(kind, v, w, Affine2D::FromMatrixOrder(FirstTwoRows(matrix)))
      .ToMatrixOrder(FirstTwoRows(elementary));
  // The old matrix stands on the left: scaling by 2 chained onto a translation by 5 gives x' = 2 x
  // + 5.
  if (composition == Composition::kChain) Multiply(matrix, elementary, elementary);
  matrix = elementary;
}

}  // namespace kov::pat
