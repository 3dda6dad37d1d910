/*
 * Finds eigenvalues as the roots of the characteristic polynomial, whose coefficients come from
 * the trace, the principal minors and the determinant, and solves two linear equations for an
 * eigenvector. The scaled variant wraps the plain one, and both work on a copy; Eigenvector3x3
 * changes its input.
 */
#include "foundation/linalg/eigen3x3.h"

#include <algorithm>
#include <cmath>

#include "foundation/linalg/lu.h"

namespace kov::pat {
namespace {

constexpr int64_t kSize = 3;

// These three have only eight digits, and the roots are defined with them.
constexpr double kRoughThird = 0.33333333;
constexpr double kRoughThirdOfTurn = 2.0943950814492442;
constexpr double kRoughTwoThirdsOfTurn = 4.1887901628984885;

constexpr double kScaleDecay = 0.01;

Matrix TopLeftBlock(const Matrix& m) {
  Matrix block(m);
  block.ResizeSquare(kSize, true);
  return block;
}

// Cardano's formula for x^3 + a x^2 + b x + c = 0.
Vector CubicRoots(double a, double b, double c) {
  const double q = (3 * b - a * a) * (1.0 / 9);
  const double r = (9 * a * b - 27 * c - 2 * a * a * a) * (1.0 / 54);
  const double discriminant = r * r + q * q * q;
  const double shift = a * kRoughThird;
  if (discriminant >= 0) {
    const double root = std::sqrt(discriminant);
    return {std::cbrt(r + root) + std::cbrt(r - root) - shift, 0, 0};
  }
  // Here q is negative. Rounding can push the quotient past 1 in magnitude, where acos gives NaN.
  // For the roots 1, 2, 3 (a = -6, b = 11, c = -6), q is -1/3, r is 0, the angle is 30 degrees and
  // the results are 3, 1, 2.
  const double angle = std::acos(std::clamp(r / std::sqrt(-q * q * q), -1.0, 1.0)) * kRoughThird;
  const double radius = 2 * std::sqrt(-q);
  return {radius * std::cos(angle) - shift, radius * std::cos(angle + kRoughThirdOfTurn) - shift,
          radius * std::cos(angle + kRoughTwoThirdsOfTurn) - shift};
}

}  // namespace

void Eigenvalues3x3(const Matrix& m, Vector& roots) {
  const Matrix block = TopLeftBlock(m);
  const double trace = block[0][0] + block[1][1] + block[2][2];
  const double principalMinors = Cofactor(block, 0, 0) + Cofactor(block, 1, 1) + Cofactor(block, 2, 2);
  roots = CubicRoots(-trace, principalMinors, -Determinant(block));
}

void Eigenvalues3x3Scaled(const Matrix& m, Vector& roots) {
  Matrix block = TopLeftBlock(m);
  double magnitude = 0;
  for (const double element : block) magnitude = std::max(kScaleDecay * magnitude, std::abs(element));
  // A zero matrix keeps the scale 1, which avoids dividing by 0. Eigenvalues grow in proportion to
  // the matrix, so the factor is multiplied back below.
  const double scale = magnitude > 0 ? kScaleDecay * magnitude : 1;
  Scale(block, 1 / scale, block);
  Eigenvalues3x3(block, roots);
  Scale(roots, scale, roots);
}

void Eigenvector3x3(Matrix& m, double eigenvalue, Vector& vector) {
  for (int64_t i = 0; i < kSize; ++i) m[i][i] -= eigenvalue;
  // Rows 1 and 2 of m x = 0, with the last element set to 1, give both unknowns; row 0 is not
  // used. Another eigenvalue needs a fresh `m`.
  const double first = (m[2][1] * m[1][2] / m[1][1] - m[2][2]) / (m[2][0] - m[2][1] * m[1][0] / m[1][1]);
  vector = {first, -(first * m[1][0] + m[1][2]) / m[1][1], 1};
}

}  // namespace kov::pat
