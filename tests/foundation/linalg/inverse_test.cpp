/*
 * Checks matrix inversion, LU factors and the solver workspace that chooses between them. Regular
 * matrices are verified by multiplying back and by LaplaceDeterminant, which shares no elimination
 * with the tested code. Singular ones must give the right status and, unless a pseudo-inverse is
 * asked for, leave the result alone. The workspace tests call one object repeatedly, since each
 * factorisation has to replace the one before.
 */
#include "foundation/linalg/inverse.h"

#include <gtest/gtest.h>

#include "foundation/linalg/lu.h"
#include "foundation/linalg/solver_workspace.h"
#include "matrix_checks.h"

namespace kov::pat {
namespace {

using namespace kov::test;
using enum NumericStatus;
using enum IfSingular;

// Expansion along the first row.
double LaplaceDeterminant(const Matrix& a) {
  const int64_t size = a.GetRows();
  // The empty matrix has determinant 1, which ends the recursion: a 1x1 matrix gives its element
  // times 1. The work grows with the factorial of the size, so this suits only small matrices.
  double sum = size == 0 ? 1 : 0;
  for (int64_t skipped = 0; skipped < size; ++skipped) {
    Matrix minor(size - 1);
    for (int64_t i = 1; i < size; ++i) {
      // Columns from the skipped one onwards move one place to the left. For {{1, 2}, {3, 4}} the
      // minors are 4 and 3, and the sum is 1*4 - 2*3 = -2.
      for (int64_t j = 0; j < size - 1; ++j) minor[i - 1][j] = a[i][j < skipped ? j : j + 1];
    }
    sum += (skipped % 2 == 0 ? 1 : -1) * a[0][skipped] * LaplaceDeterminant(minor);
  }
  return sum;
}

TEST(Inverse, EveryMethodUndoesTheMatrix) {
  std::mt19937 random(2);
  for (int round = 0; round < 120; ++round) {
    const int64_t size = 1 + round % 6;
    const Matrix a = RandomMatrix(size, size, random);
    const double determinant = LaplaceDeterminant(a);
    if (determinant == 0) continue;
    Matrix inPlace = a;
    Matrix byLu(size);
    Matrix byElimination(size);
    InversionDetails details;
    // The input is also the destination here. The details keep the LU factors, which the inverse
    // and the determinant below are taken from.
    ASSERT_EQ(Invert(inPlace, inPlace, kGiveUp, &details), kOk);
    ASSERT_EQ(InvertFromLu(details.lu, byLu), kOk);
    ASSERT_TRUE(InvertGaussJordan(a, byElimination));
    for (const Matrix& inverse : {inPlace, byLu, byElimination}) {
      EXPECT_TRUE(Near(Times(a, inverse), Matrix::Identity(size)));
    }
    // Dividing by the reference makes the tolerance relative, whatever the size of the
    // determinant.
    EXPECT_NEAR(Determinant(a) / determinant, 1, 1e-12);
    EXPECT_NEAR(DeterminantFromLu(details.lu) / determinant, 1, 1e-12);
  }
}

TEST(Inverse, UnusableMatricesLeaveTheResultUntouched) {
  Matrix largeWithNaN = Matrix::Identity(5);
  largeWithNaN[3][1] = kNaN;
  for (const Matrix& a : {Matrix(), Matrix{{0}}, Matrix{{kNaN}}, Matrix{{1, 2}, {2, 4}}, Matrix{{kInfinity, 0}, {0, 1}},
                          Matrix(4, 4, 1.0), largeWithNaN}) {
    const Matrix untouched = Matrix::MatrixSquare(a.GetRows(), 7);
    Matrix inverse = untouched;
    LuFactors factors;
    EXPECT_EQ(Invert(a, inverse, kGiveUp), kSingular);
    EXPECT_EQ(LuDecompose(a, factors), kSingular);
    // Factors left by a failed decomposition must be refused too.
    EXPECT_EQ(InvertFromLu(factors, inverse), kSingular);
    EXPECT_FALSE(InvertGaussJordan(a, inverse));
    // Singular but finite matrices are left out, because for them the pseudo-inverse would be
    // written over the result.
    if (!AllFinite(a)) {
      EXPECT_EQ(Invert(a, inverse, kUsePseudoInverse), kNoConvergence);
    }
    EXPECT_EQ(inverse, untouched);
  }

  Matrix inverse(2, 3, 7.0);
  EXPECT_EQ(PseudoInverse({{1, 2}, {2, 4}, {3, 6}}, inverse, kGiveUp), kSingular);
  EXPECT_EQ(inverse, Matrix(2, 3, 7.0));
}

TEST(Inverse, TheDeterminantThresholdIsAbsolute) {
  Matrix inverse(2);
  // The determinants are 1e-15 and 1e-16, and the limit lies between them. The second matrix is
  // rejected for its small elements alone, although it is a multiple of the identity.
  EXPECT_EQ(Invert({{1e-7, 0}, {0, 1e-8}}, inverse, kGiveUp), kOk);
  EXPECT_EQ(Invert({{1e-8, 0}, {0, 1e-8}}, inverse, kGiveUp), kSingular);
}

TEST(Inverse, PseudoInversesMeetTheMoorePenroseConditionsAtAnyScale) {
  const struct {
    Matrix a;
    NumericStatus status;
  } cases[] = {
      {{{1, 2}, {2, 4}}, kSingular},
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, kSingular},
      {Matrix(3), kSingular},
      {{{1, 2}, {2, 4}, {3, 6}}, kSingular},
      {{{1, 0, 2}, {0, 1, 1}}, kSingular},
      {{{1, 2}, {3, 5}, {-1, 4}}, kOk},
  };
  // kSingular tells that the columns are dependent, which is bound to happen with fewer rows than
  // columns. The pseudo-inverse is filled in all the same.
  for (const auto& [unscaled, status] : cases) {
    for (const double scale : {1.0 / 1024, 1.0, 10.0, 1000.0}) {
      Matrix a = unscaled;
      Scale(a, scale, a);
      Matrix x(a.GetColumns(), a.GetRows());
      ASSERT_EQ(PseudoInverse(a, x, kUsePseudoInverse), status);
      // a grows with the scale and x shrinks with it, so their tolerances follow. The products a x
      // and x a do not depend on it.
      EXPECT_TRUE(Near(Times(Times(a, x), a), a, 1e-11 * scale));
      EXPECT_TRUE(Near(Times(Times(x, a), x), x, 1e-11 / scale));
      EXPECT_TRUE(Near(Transposed(Times(a, x)), Times(a, x)));
      EXPECT_TRUE(Near(Transposed(Times(x, a)), Times(x, a)));
    }
  }
}

TEST(Inverse, AffineInverseWorksInPlace) {
  const Matrix a{{2, 1, 5}, {-1, 3, 7}, {0, 0, 1}};
  // The first six elements are the upper two rows. The third row is taken to be 0 0 1, so
  // multiplying by the full matrix gives the upper two rows of the identity.
  Matrix inverse(a.Data(), 2, 3);
  InvertAffine2x3(inverse, inverse);
  EXPECT_TRUE(Near(Times(inverse, a), Matrix{{1, 0, 0}, {0, 1, 0}}));
}

TEST(Lu, PivotsByScaledMagnitudeAndPrefersTheLaterRow) {
  LuFactors factors;
  ASSERT_EQ(LuDecompose({{1, 1}, {10, 1000}}, factors), kOk);
  // Each candidate is divided by the largest element of its row: 1/1 beats 10/1000, so the first
  // row stays.
  EXPECT_EQ(factors.pivots[0], 0);
  ASSERT_EQ(LuDecompose({{2, 1}, {4, 1}}, factors), kOk);
  // Here 2/2 and 4/4 tie and the later row wins. The swap turns the parity to -1, and the
  // multiplier 2/4 is stored below the diagonal.
  EXPECT_EQ(factors.pivots[0], 1);
  EXPECT_EQ(factors.parity, -1);
  EXPECT_EQ(factors.lu, (Matrix{{4, 1}, {0.5, 0.5}}));
}

void ExpectSolves(const SolverWorkspace& workspace, SolverWorkspace::Type type, const Vector& b, const Vector& x) {
  EXPECT_EQ(workspace.GetType(), type);
  // b may be longer than x, as in the least squares case, so the results are sized by x.
  Vector vector(x.Count());
  Matrix column(x.Count(), 1);
  EXPECT_EQ(workspace.SolveVector(b, vector), kOk);
  EXPECT_EQ(workspace.Solve(Matrix(b.Data(), b.Count(), 1), column), kOk);
  EXPECT_TRUE(Near(vector, x));
  EXPECT_TRUE(Near(column, x));
}

TEST(SolverWorkspace, SolvesWithEveryKindOfFactorisation) {
  using Type = SolverWorkspace::Type;
  SolverWorkspace workspace;
  EXPECT_EQ(workspace.Factor({{0, 2}, {4, 1}}, kGiveUp), kOk);
  EXPECT_EQ(workspace.GetDeterminant(), -8);
  ExpectSolves(workspace, Type::kLu, {4, 6}, {1, 2});
  // The determinant of 1e-30 is accepted here, though Invert would call it singular.
  EXPECT_EQ(workspace.Factor({{1e-30, 0}, {0, 1}}, kGiveUp), kOk);
  ExpectSolves(workspace, Type::kLu, {1e-30, 2}, {1, 2});
  // The status reports the singular matrix, yet the workspace can still solve. Of the solutions of
  // x + 2y = 1 it gives the shortest, (0.2, 0.4).
  EXPECT_EQ(workspace.Factor({{10, 20}, {20, 40}}, kUsePseudoInverse), kSingular);
  ExpectSolves(workspace, Type::kInverse, {10, 20}, {0.2, 0.4});
  EXPECT_EQ(workspace.Factor({{1, 0}, {1, 0}, {0, 2}}, kGiveUp), kOk);
  // The first two equations ask for 1 and 3, and least squares settles on their mean, 2.
  ExpectSolves(workspace, Type::kLeastSquares, {1, 3, 8}, {2, 4});
  // Only the diagonal is read, so the nines have no effect. The zero entry yields 0 instead of a
  // division by zero.
  EXPECT_EQ(workspace.SetDiagonal({{4, 9}, {9, 0}}), kSingular);
  ExpectSolves(workspace, Type::kDiagonal, {2, 5}, {0.5, 0});
  EXPECT_EQ(workspace.SetOrthogonal({{0, -1}, {1, 0}}), kOk);
  ExpectSolves(workspace, Type::kInverse, {-2, 1}, {1, 2});
}

TEST(SolverWorkspace, AFailedFactorisationSolvesNothing) {
  const struct {
    Matrix a;
    IfSingular ifSingular;
  } cases[] = {
      {{{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, kGiveUp},
      {{{.1, .3, .4}, {.8, 2.4, .2}, {.5, 1.5, .6}}, kGiveUp},  // only the decomposition finds this one singular
      {{{1, 2}, {2, 4}, {3, 6}}, kGiveUp},
      {Matrix(3, 3, kNaN), kUsePseudoInverse},
  };
  for (const auto& [a, ifSingular] : cases) {
    SolverWorkspace workspace;
    Matrix x(3, 1);
    // A successful factorisation comes first, so that the failure has something to discard. If the
    // identity's factors survived, the Solve below would replace the sevens with zeros.
    ASSERT_EQ(workspace.FactorAndSolve(Matrix::Identity(3), Matrix(3, 1, 7.0), x, kGiveUp), kOk);
    EXPECT_EQ(workspace.FactorAndSolveVector(a, {1, 2, 3}, x, ifSingular), kSingular);
    EXPECT_EQ(workspace.Solve(Matrix(3, 1), x), kSingular);
    EXPECT_EQ(x, Matrix(3, 1, 7.0));
  }
}

}  // namespace
}  // namespace kov::pat
