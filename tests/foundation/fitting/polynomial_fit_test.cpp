/*
 * Checks FitPolynomial on exact cubics, on a plain mean and on inputs that do not determine the
 * coefficients.
 */
#include "foundation/fitting/polynomial_fit.h"

#include <gtest/gtest.h>

#include "foundation/linalg/matrix_checks.h"

namespace kov::pat {
namespace {

using namespace kov::test;

TEST(FitPolynomial, GivesTheHighestPowerFirst) {
  // The second set is unsorted and has just the four points that a cubic needs.
  for (const Vector& x : {Vector{-3, -2, -1, 0, 1, 2, 3}, Vector{0.5, 2, -1, 4}}) {
    Vector y;
    for (const double at : x) y.Append(2 * at * at * at - at + 5);
    Vector coefficients;
    EXPECT_EQ(FitPolynomial(x, y, 3, coefficients), NumericStatus::kOk);
    EXPECT_TRUE(Near(coefficients, {2, 0, -1, 5}));
  }
}

TEST(FitPolynomial, DegreeZeroIsTheMean) {
  Vector coefficients{9, 9, 9};
  // The coefficient array shrinks from three entries to one, the mean (1 + 2 + 6) / 3.
  EXPECT_EQ(FitPolynomial({1, 1, 2}, {1, 2, 6}, 0, coefficients), NumericStatus::kOk);
  EXPECT_TRUE(Near(coefficients, {3}));
}

TEST(FitPolynomial, AFailureKeepsOldCoefficientsAndZeroesNewOnes) {
  // A cubic needs four distinct x values. The third case has five points but only three distinct
  // ones.
  const std::pair<Vector, Vector> cases[] = {
      {{}, {}},
      {{10, 20, 30}, {1, 2, 3}},
      {{10, 20, 30, 20, 10}, {1, 2, 3, 4, 5}},
      {{1, 2, kNaN, 4, 5}, {1, 2, 3, 4, 5}},
      {{1, 2, 3, 4, 5}, {1, 2, kNaN, 4, 5}},
  };
  for (const auto& [x, y] : cases) {
    Vector coefficients{7, 8, 9};
    // Two entries stay in use, and the removed 9 must not reappear when the array grows to four.
    coefficients.RemoveLast();
    EXPECT_EQ(FitPolynomial(x, y, 3, coefficients), NumericStatus::kSingular);
    EXPECT_EQ(coefficients, (Vector{7, 8, 0, 0}));
  }
}

}  // namespace
}  // namespace kov::pat
