/*
 * Builds, applies, inverts and chains 3 x 3 mappings of the plane. Points that cannot be mapped
 * come out of Apply as values that are not finite, for the caller to test, while Inverse reports
 * failure by returning nothing. Products let a caller fold several steps into one matrix before
 * mapping points.
 */
#include "host/geometry/homography.h"

#include <algorithm>
#include <cmath>

#include "host/api/numbers.h"

namespace kov::host {

Homography Homography::Rotation(double degrees) {
  const auto [sine, cosine] = SineCosineOfDegrees(degrees);
  // The signs suit a y axis that points down: at 90 degrees (1, 0) goes to (0, -1), which is up on
  // screen.
  return {{cosine, sine, 0, -sine, cosine, 0, 0, 0, 1}};
}

RealPoint Homography::Apply(RealPoint point) const {
  const double w = m[6] * point.x + m[7] * point.y + m[8];
  return {(m[0] * point.x + m[1] * point.y + m[2]) / w, (m[3] * point.x + m[4] * point.y + m[5]) / w};
}

std::optional<Homography> Homography::Inverse() const {
  // Indices wrap round, which gives the cofactors their signs without a separate factor:
  // cofactor(0, 1) is m[5] * m[6] - m[3] * m[8], already negated.
  const auto at = [&](int row, int column) { return m[row % 3 * 3 + column % 3]; };
  const auto cofactor = [&](int row, int column) {
    return at(row + 1, column + 1) * at(row + 2, column + 2) - at(row + 1, column + 2) * at(row + 2, column + 1);
  };
  const double determinant = m[0] * cofactor(0, 0) + m[1] * cofactor(0, 1) + m[2] * cofactor(0, 2);
  if (determinant == 0 || !std::isfinite(determinant)) return std::nullopt;

  Homography inverse;
  // Row and column are swapped because the inverse uses the transposed cofactors: element 1 takes
  // cofactor(1, 0).
  for (int i = 0; i < 9; ++i) inverse.m[i] = cofactor(i % 3, i / 3) / determinant;
  // A tiny determinant passes the test above and can still make the division overflow.
  const bool finite =
      std::all_of(inverse.m.begin(), inverse.m.end(), [](double value) { return std::isfinite(value); });
  return finite ? std::optional(inverse) : std::nullopt;
}

Homography operator*(const Homography& left, const Homography& right) {
  Homography product;
  for (int row = 0; row < 9; row += 3) {
    for (int column = 0; column < 3; ++column) {
      product.m[row + column] =
          left.m[row] * right.m[column] + left.m[row + 1] * right.m[3 + column] + left.m[row + 2] * right.m[6 + column];
    }
  }
  return product;
}

}  // namespace kov::host
