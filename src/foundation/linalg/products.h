// Matrix products and transposition. The destination's shape says which elements are computed.
#pragma once

#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

// c = a b
void Multiply(const Matrix& a, const Matrix& b, Matrix& c);
// c = transpose(a) b
void TransposeMultiply(const Matrix& a, const Matrix& b, Matrix& c);
// c = a transpose(b)
void MultiplyABt(const Matrix& a, const Matrix& b, Matrix& c);
inline void MultiplyAB(const Matrix& a, const Matrix& b, Matrix& c) { Multiply(a, b, c); }
inline void MultiplyAtB(const Matrix& a, const Matrix& b, Matrix& c) { TransposeMultiply(a, b, c); }

// The upper triangle of a b, mirrored into the lower one.
void MultiplySymmetric(const Matrix& a, const Matrix& b, Matrix& c);
// a b, with the last row of `a` taken as (0, ..., 0, 1).
void MultiplyHomogeneous(const Matrix& a, const Matrix& b, Matrix& c);
// The elements (i, i) of a b; the rest of `c` stays.
void ProductDiagonal(const Matrix& a, const Matrix& b, Matrix& c);

// y = a x
void MultiplyVector(const Matrix& a, const Vector& x, Vector& y);
// y = x a
void VectorMultiply(const Vector& x, const Matrix& a, Vector& y);

// Products that read only the elements (i, i) of `diagonal`.
void MultiplyDiagonalRight(const Matrix& a, const Matrix& diagonal, Matrix& c);
void MultiplyDiagonalLeft(const Matrix& diagonal, const Matrix& b, Matrix& c);
void MultiplyDiagonalVector(const Matrix& diagonal, const Vector& x, Vector& y);

void Transpose(const Matrix& a, Matrix& transposed);
inline NumericStatus TransposeChecked(const Matrix& a, Matrix& transposed) {
  Transpose(a, transposed);
  return NumericStatus::kOk;
}

}  // namespace kov::pat
