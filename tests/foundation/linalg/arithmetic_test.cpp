/*
 * Checks vector and matrix arithmetic, above all that a result may be written over an operand.
 * Small cases carry results worked out by hand, while oblong random ones are compared with Times,
 * the reference product of the test helpers. Vector steps build on one another, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include "foundation/linalg/diagonal.h"
#include "foundation/linalg/products.h"
#include "foundation/linalg/vector.h"
#include "matrix_checks.h"

namespace kov::pat {
namespace {

using namespace kov::test;

TEST(VectorArithmetic, WorksInPlace) {
  const Vector b{4, 5, 7};
  Vector a{1, 2, 3};
  EXPECT_EQ(Dot(a, b), 35);
  EXPECT_EQ(InnerProduct({}, {}), 0);
  Matrix outer(2, 3);
  Outer(a, b, outer);
  EXPECT_EQ(outer, (Matrix{{4, 5, 7}, {8, 10, 14}}));

  // Writing into an operand works only if its old elements are read first. Had a[0] already become
  // -1, the second element would be 3*4 + 1*7 = 19 instead of 5.
  Cross(a, b, a);
  EXPECT_EQ(a, (Vector{-1, 5, -3}));
  Add(a, b, a);
  AddScalar(a, 2, a);
  EXPECT_EQ(a, (Vector{5, 12, 6}));
  Subtract(b, a, a);
  SubtractScalar(a, 1, a);
  EXPECT_EQ(a, (Vector{-2, -8, 0}));
  ScalarSubtract(1, a, a);
  SwapDoubles(a[0], *ElementAt(a.Data(), 2));
  EXPECT_EQ(a, (Vector{1, 9, 3}));
}

TEST(MatrixArithmetic, GivesTheSameResultIntoEitherOperand) {
  const Matrix a{{1, 2}, {3, 4}};
  const Matrix b{{5, 6}, {7, 9}};
  const struct {
    void (*operation)(const Matrix&, const Matrix&, Matrix&);
    Matrix expected;  // NaN where the destination keeps its element
  } cases[] = {
      {Multiply, {{19, 24}, {43, 54}}},
      {MultiplyAB, {{19, 24}, {43, 54}}},
      {MultiplyAtB, {{26, 33}, {38, 48}}},
      {MultiplyABt, {{17, 25}, {39, 57}}},
      {MultiplySymmetric, {{19, 24}, {24, 54}}},
      {MultiplyHomogeneous, {{19, 24}, {7, 9}}},
      {ProductDiagonal, {{19, kNaN}, {kNaN, 54}}},
      {MultiplyDiagonalRight, {{5, 18}, {15, 36}}},
      {MultiplyDiagonalLeft, {{5, 6}, {28, 36}}},
      {DiagonalAdd, {{6, kNaN}, {kNaN, 13}}},
      {DiagonalSubtract, {{-4, kNaN}, {kNaN, -5}}},
      {DiagonalProduct, {{5, kNaN}, {kNaN, 36}}},
      {DiagonalAddZero, {{6, 0}, {0, 13}}},
      {DiagonalSubtractZero, {{-4, 0}, {0, -5}}},
      {DiagonalProductZero, {{5, 0}, {0, 36}}},
      {AddDiagonal, {{6, 2}, {3, 13}}},
      {AddDiagonalOf, {{6, 6}, {7, 13}}},
      {SubtractDiagonal, {{-4, 2}, {3, -5}}},
  };
  for (const auto& [operation, pattern] : cases) {
    // The destination is a itself, then b, then a separate matrix filled with -1.
    for (int destination = 0; destination < 3; ++destination) {
      Matrix operands[] = {a, b, Matrix(2, 2, -1.0)};
      Matrix expected = pattern;
      for (int64_t k = 0; k < expected.Count(); ++k) {
        // This has to happen before the operation overwrites the destination. It also removes the
        // NaNs, which would never compare equal. For ProductDiagonal into a, the pattern becomes
        // {{19, 2}, {3, 54}}.
        if (std::isnan(expected.Data()[k])) expected.Data()[k] = operands[destination].Data()[k];
      }
      operation(operands[0], operands[1], operands[destination]);
      EXPECT_EQ(operands[destination], expected) << "into operand " << destination;
    }
  }
}

TEST(MatrixArithmetic, HandlesOblongShapes) {
  std::mt19937 random(1);
  const Matrix a = RandomMatrix(2, 4, random);
  const Matrix b = RandomMatrix(4, 3, random);
  Matrix product(2, 3);
  Multiply(a, b, product);
  EXPECT_EQ(product, Times(a, b));
  TransposeMultiply(Transposed(a), b, product);
  EXPECT_EQ(product, Times(a, b));
  MultiplyABt(a, Transposed(b), product);
  EXPECT_EQ(product, Times(a, b));

  const Matrix wide{{1, 2, 3}, {4, 5, 6}};
  Matrix tall(3, 2);
  Transpose(wide, tall);
  EXPECT_EQ(tall, (Matrix{{1, 4}, {2, 5}, {3, 6}}));
  Vector y(3, 9.0);
  MultiplyVector(wide, {1, 0, 2}, y);
  // The vector is longer than the product has rows, and the spare element goes from 9 to 0.
  EXPECT_EQ(y, (Vector{7, 16, 0}));
  VectorMultiply({1, 2}, wide, y);
  EXPECT_EQ(y, (Vector{9, 12, 15}));
  ScaleDiagonal(tall, 2, tall);
  // A 3x2 matrix has two diagonal elements, so the last row stays as it was.
  EXPECT_EQ(tall, (Matrix{{2, 4}, {2, 10}, {3, 6}}));
}

}  // namespace
}  // namespace kov::pat
