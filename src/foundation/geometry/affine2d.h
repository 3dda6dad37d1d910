// Affine transforms of the plane.
#pragma once

#include <span>

#include "foundation/geometry/point2d.h"

namespace kov::pat {

// x' = a x + b y + tx, y' = c x + d y + ty. Starts as the identity.
struct Affine2D {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  bool operator==(const Affine2D&) const = default;

  void SetIdentity() { *this = {}; }

  Point2D Apply(Point2D point) const { return {a * point.x + b * point.y + tx, c * point.x + d * point.y + ty}; }

  // Gives the inverse only of a rotation or reflection with a translation; that is not checked.
  void InvertRigid() { *this = {a, c, b, d, -(a * tx + c * ty), -(b * tx + d * ty)}; }

  // The transform that applies `first`, then `second`.
  static Affine2D Compose(const Affine2D& first, const Affine2D& second) {
    const Point2D offset = second.Apply({first.tx, first.ty});
    return {second.a * first.a + second.b * first.c,
            second.a * first.b + second.b * first.d,
            second.c * first.a + second.d * first.c,
            second.c * first.b + second.d * first.d,
            offset.x,
            offset.y};
  }
  // Multiplies from the left: `after` is applied to what this transform gave.
  void ComposeLeft(const Affine2D& after) { *this = Compose(*this, after); }
  // Multiplies from the right: `before` is applied first.
  void ComposeRight(const Affine2D& before) { *this = Compose(before, *this); }

  // The matrix order is (a, b, tx, c, d, ty): the first two rows of a 3 x 3 matrix.
  void ToMatrixOrder(std::span<double, 6> matrix) const { Write(matrix); }
  void ToFloatMatrix(std::span<float, 6> matrix) const { Write(matrix); }
  static Affine2D FromMatrixOrder(std::span<const double, 6> matrix) { return Read(matrix); }
  static Affine2D FromFloatMatrix(std::span<const float, 6> matrix) { return Read(matrix); }

 private:
  template <typename Real>
  void Write(std::span<Real, 6> matrix) const {
    auto out = matrix.begin();
    for (const double value : {a, b, tx, c, d, ty}) *out++ = static_cast<Real>(value);
  }

  template <typename Real>
  static Affine2D Read(std::span<const Real, 6> matrix) {
    return {matrix[0], matrix[1], matrix[3], matrix[4], matrix[2], matrix[5]};
  }
};

}  // namespace kov::pat
