/*
 * Checks the singular value, eigenvalue and Cholesky decompositions mostly by multiplying the
 * factors back together, which leaves signs and order free. Random matrices of varying shape and
 * rank come from RandomMatrixOfAnyRank with fixed seeds, so a failure can be repeated. Further
 * tests pin down the status for singular, indefinite and non-finite input.
 */
#include <gtest/gtest.h>

#include "foundation/linalg/eigen3x3.h"
#include "foundation/linalg/svd.h"
#include "foundation/linalg/symmetric.h"
#include "matrix_checks.h"

namespace kov::pat {
namespace {

using namespace kov::test;
using enum NumericStatus;

// Half of them are sparse, for the branches that skip a reflection or split the matrix.
Matrix RandomMatrixOfAnyRank(int64_t rows, int64_t columns, std::mt19937& random) {
  // A product through an inner dimension of rank cannot have a higher rank than that, so larger
  // matrices are often singular.
  const int64_t rank = 1 + random() % 8;
  Matrix a = Times(RandomMatrix(rows, rank, random), RandomMatrix(rank, columns, random));
  if (random() % 2 == 0) return a;
  // About two thirds of the elements become zero, which can also change the rank.
  for (double& element : a) element *= random() % 3 == 0;
  return a;
}

TEST(Svd, FactorsAreOrthogonalAndGiveTheMatrixBack) {
  std::mt19937 random(3);
  for (int round = 0; round < 980; ++round) {
    // The two remainders run through all 49 shapes from 0x0 to 6x6, 20 times each.
    const Matrix a = RandomMatrixOfAnyRank(round % 7, round / 7 % 7, random);
    const Matrix identity = Matrix::Identity(a.GetColumns());
    SvdFactors svd;
    ASSERT_EQ(svd.Decompose(a), kOk);
    ASSERT_TRUE(Near(Times(Times(svd.u, svd.w), Transposed(svd.v)), a));
    ASSERT_TRUE(Near(Times(Transposed(svd.v), svd.v), identity));
    // u has as many columns as a. With fewer rows than columns they cannot all be orthonormal.
    if (a.GetRows() >= a.GetColumns()) {
      ASSERT_TRUE(Near(Times(Transposed(svd.u), svd.u), identity));
    }
    for (const double value : svd.w) ASSERT_GE(value, 0);
  }
}

TEST(Svd, ConditionNumbers) {
  const struct {
    NumericStatus (*measure)(const Matrix&, double&, SvdFactors*);
    Matrix a;
    NumericStatus status;
    double condition = -1;
  } cases[] = {
      {ConditionNumber, {{0, -2}, {8, 0}}, kOk, 4},
      {ConditionNumber, {{1, 0}, {0, 0}}, kSingular},
      {ConditionNumber, {{1, 0, 0}, {0, 1, 0}}, kSingular},
      {ConditionNumber, {}, kSingular},
      {ConditionNumber, {{1, 0}, {kNaN, 1}}, kNoConvergence},
      {DiagonalConditionNumber, {{2, 0}, {0, 6}}, kOk, 3},
      {DiagonalConditionNumber, {{1, 0}, {0, 0}}, kSingular},
      {DiagonalConditionNumber, {{1, 0}, {0, -1}}, kDegenerate},
      {DiagonalConditionNumber, {{kNaN, 0}, {0, 1}}, kDegenerate},
  };
  for (const auto& test : cases) {
    // The cases that fail expect -1 as well, so a failed measurement must leave the caller's value
    // alone.
    double condition = -1;
    SvdFactors svd;
    EXPECT_EQ(test.measure(test.a, condition, &svd), test.status);
    EXPECT_DOUBLE_EQ(condition, test.condition);
    if (test.status == kOk) {
      EXPECT_TRUE(Near(Times(Times(svd.u, svd.w), Transposed(svd.v)), test.a));
    }
  }
  // The condition numbers are 5e9 and 2e10, so the limit lies between them.
  EXPECT_TRUE(IsWellConditioned({{1, 0}, {0, 2e-10}}));
  EXPECT_FALSE(IsWellConditioned({{1, 0}, {0, 5e-11}}));
}

TEST(Svd, SmallestSingularVectorSpansTheNullSpace) {
  Matrix a{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Vector direction(3);
  ASSERT_EQ(SmallestSingularVector(a, direction), kOk);
  // The null space is spanned by (1, -2, 1), of length sqrt(6). A unit vector along it may have
  // either sign, hence the absolute value.
  EXPECT_NEAR(std::abs(Dot(direction, {1, -2, 1})), std::sqrt(6), 1e-12);
}

TEST(SymmetricEigen, GivesOrthonormalEigenvectors) {
  std::mt19937 random(4);
  for (int round = 0; round < 400; ++round) {
    const int64_t size = round % 8;
    Matrix a = RandomMatrixOfAnyRank(size, size, random);
    // Adding the transpose makes the matrix symmetric.
    Add(a, Transposed(a), a);
    // SymmetricEigen replaces its input with the eigenvectors, one per column, so a is kept for
    // the check.
    Matrix vectors = a;
    Vector values(size);
    ASSERT_EQ(SymmetricEigen(vectors, values), kOk);
    Matrix diagonal(size);
    for (int64_t i = 0; i < size; ++i) diagonal[i][i] = values[i];
    ASSERT_TRUE(Near(Times(a, vectors), Times(vectors, diagonal)));
    ASSERT_TRUE(Near(Times(Transposed(vectors), vectors), Matrix::Identity(size)));
  }
}

TEST(Cholesky, RecoversTheLowerFactor) {
  const Matrix expected{{2, 0, 0}, {-1, 3, 0}, {4, 5, 0.5}};
  Matrix lower;
  ASSERT_EQ(Cholesky(Times(expected, Transposed(expected)), lower), kOk);
  EXPECT_TRUE(Near(lower, expected));
  // The eigenvalues are 3 and -1, so no real factor exists.
  EXPECT_EQ(Cholesky({{1, 2}, {2, 1}}, lower), kNotPositiveDefinite);
}

TEST(Decompositions, FailOnValuesThatAreNotFinite) {
  for (const double poison : {kNaN, kInfinity}) {
    for (const int64_t size : {1, 2, 4}) {
      for (int64_t k = 0; k < size * size; ++k) {
        Matrix a = Matrix::Identity(size);
        // The mirrored element is set too, so the matrix stays symmetric and only the non-finite
        // value can cause the failure.
        a[k / size][k % size] = a[k % size][k / size] = poison;
        Matrix u = a, w(size), v(size), lower;
        Vector values(size);
        EXPECT_EQ(SingularValueDecompositionVariant(u, w, v), kNoConvergence);
        EXPECT_EQ(Cholesky(a, lower), kNotPositiveDefinite);
        // This comes last because it may overwrite a, which Cholesky still has to read.
        EXPECT_EQ(SymmetricEigen(a, values), kNoConvergence);
      }
    }
  }
}

TEST(Eigen3x3, SolvesTheCharacteristicCubic) {
  Vector roots;
  Eigenvalues3x3({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, roots);
  // The largest root comes first, but the other two are not sorted.
  EXPECT_TRUE(Near(roots, {3, 1, 2}, 1e-7));
  Eigenvalues3x3({{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, roots);
  EXPECT_TRUE(Near(roots, {1.99999998, 0, 0}));
  Eigenvalues3x3({{0, -1, 0}, {1, 0, 0}, {0, 0, -3}}, roots);
  // The other two eigenvalues are i and -i. Only the real root is reported and the remaining
  // places are zero.
  EXPECT_TRUE(Near(roots, {-3, 0, 0}, 1e-7));
  // The determinant is 6e300, near the largest double of about 1.8e308, so terms of higher degree
  // would overflow without scaling.
  Eigenvalues3x3Scaled({{1e100, 0, 0}, {0, 2e100, 0}, {0, 0, 3e100}}, roots);
  EXPECT_TRUE(Near(roots, {3e100, 1e100, 2e100}, 1e93));

  Matrix m{{4, 1, 2}, {1, -3, 2}, {5, 1, 1}};
  Eigenvalues3x3Scaled(m, roots);
  Vector vector;
  Eigenvector3x3(m, roots[0], vector);
  // The product is compared with zero, not with roots[0] times the vector: Eigenvector3x3 is
  // expected to leave m with the root subtracted from its diagonal.
  EXPECT_TRUE(Near(Times(m, Matrix(vector.Data(), 3, 1)), Vector(3), 1e-6));
}

}  // namespace
}  // namespace kov::pat
