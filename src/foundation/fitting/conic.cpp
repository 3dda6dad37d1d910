#include "foundation/fitting/conic.h"

#include <cmath>
#include <numbers>

#include "foundation/linalg/eigen3x3.h"
#include "foundation/linalg/products.h"

namespace kov::pat {
namespace {

// The linear coefficients of a normalised conic grow without bound as it nears the origin. The one along the second
// axis may exceed the conic's value at its centre by less than this.
constexpr double kLinearTermAllowance = 10;

}  // namespace

Vector ConicTerms(Point2D point) {
  return {point.x * point.x, point.x * point.y, point.y * point.y, point.x, point.y, 1};
}

void NormalizeConic(Vector& conic) {
  Scale(conic, -1 / conic[kConicF], conic);
  conic[kConicF] = -1;
}

ConicShape ConicToEllipse(const Vector& conic, Ellipse& ellipse) {
  // Along its own axes the conic has no mixed term. `squares` holds the coefficients of the squares there.
  const double a = conic[kConicA];
  const double c = conic[kConicC];
  const double spread = std::hypot(a - c, conic[kConicB]);
  const Point2D squares{(a + c + spread) / 2, (a + c - spread) / 2};
  if (!AllFinite(conic) || !(squares.x * squares.y > 0)) return ConicShape::kOpen;
  const double angle = std::atan2(conic[kConicB], a - c) / 2;

  const Point2D linear = Point2D{conic[kConicD], conic[kConicE]}.RotatedCopy(-angle);
  const Point2D centre{-linear.x / (2 * squares.x), -linear.y / (2 * squares.y)};
  const double valueAtCentre = conic[kConicF] + Dot(linear, centre) / 2;
  if (!(valueAtCentre * squares.x < 0) || !(std::abs(valueAtCentre) > linear.y - kLinearTermAllowance)) {
    return ConicShape::kUnusableEllipse;
  }

  const double first = std::sqrt(-valueAtCentre / squares.x);
  const double second = std::sqrt(-valueAtCentre / squares.y);
  ellipse = first > second ? Ellipse{first, second, centre.RotatedCopy(angle), angle}
                           : Ellipse{second, first, centre.RotatedCopy(angle), angle + std::numbers::pi / 2};
  return ConicShape::kEllipse;
}

void ApplyConicConstraint(Matrix& m) {
  Matrix constraint(kConicCoefficientCount);
  constraint[kConicA][kConicC] = constraint[kConicC][kConicA] = -2;
  constraint[kConicB][kConicB] = 1;
  Multiply(constraint, m, m);
}

void ConicEigenvector(Matrix& m, double eigenvalue, Vector& conic) {
  // A left eigenvector is a right one of the transpose.
  Transpose(m, m);
  Eigenvector3x3(m, eigenvalue, conic);
  conic.SetCount(kConicCoefficientCount);
  for (int64_t i = kConicD; i <= kConicF; ++i) {
    m[i][i] -= eigenvalue;
    conic[i] = -(m[i][kConicB] * conic[kConicB] + m[i][kConicA] * conic[kConicA] + m[i][kConicC]) / m[i][i];
  }
  Transpose(m, m);
}

}  // namespace kov::pat
