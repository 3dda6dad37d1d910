/*
 * Fits a polynomial by multiplying the samples with the pseudo-inverse of a matrix of powers. The
 * output is sized first and overwritten only after every check has passed.
 */
#include "foundation/fitting/polynomial_fit.h"

#include <algorithm>

#include "foundation/linalg/inverse.h"
#include "foundation/linalg/products.h"

namespace kov::pat {
namespace {

// Taken by value because sorting reorders it.
int64_t CountDistinct(Vector values) {
  std::sort(values.begin(), values.end());
  return std::unique(values.begin(), values.end()) - values.begin();
}

Matrix VandermondeMatrix(const Vector& x, int64_t degree) {
  Matrix powers(x.Count(), degree + 1);
  for (int64_t i = 0; i < x.Count(); ++i) {
    double power = 1;
    for (int64_t j = degree; j >= 0; --j) {
      // Highest power first, as in the coefficients: x = 3 and degree 2 give the row 9, 3, 1.
      powers[i][j] = power;
      power *= x[i];
    }
  }
  return powers;
}

}  // namespace

NumericStatus FitPolynomial(const Vector& x, const Vector& y, int64_t degree, Vector& coefficients) {
  while (coefficients.Count() <= degree) coefficients.Append(0);
  // Only ever shortens, since the loop above has filled up a vector that was too short.
  coefficients.SetCount(degree + 1);

  // Rounding can leave a large determinant even where there are too few abscissae, so they are counted.
  if (!AllFinite(x) || CountDistinct(x) <= degree) return NumericStatus::kSingular;
  Matrix inverse(degree + 1, x.Count());
  const NumericStatus status = PseudoInverse(VandermondeMatrix(x, degree), inverse, IfSingular::kGiveUp);
  if (status != NumericStatus::kOk) return status;

  Vector fitted(degree + 1);
  MultiplyVector(inverse, y, fitted);
  // Catches samples in y that are not finite, which nothing before this tests.
  if (!AllFinite(fitted)) return NumericStatus::kSingular;
  std::copy(fitted.begin(), fitted.end(), coefficients.begin());
  return NumericStatus::kOk;
}

}  // namespace kov::pat
