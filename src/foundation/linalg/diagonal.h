// Arithmetic at the diagonal positions of the destination (see BasicRowTable::DiagonalStep).
#pragma once

#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

// These leave the rest of `c` as it is.
void DiagonalAdd(const Matrix& a, const Matrix& b, Matrix& c);
void DiagonalSubtract(const Matrix& a, const Matrix& b, Matrix& c);
void DiagonalProduct(const Matrix& a, const Matrix& b, Matrix& c);
void ScaleDiagonal(const Matrix& a, double factor, Matrix& c);
// An element without a reciprocal gives 0 in its place, and kSingular.
NumericStatus InvertDiagonal(const Matrix& a, Matrix& c);

// These clear the rest of `c`.
void DiagonalAddZero(const Matrix& a, const Matrix& b, Matrix& c);
void DiagonalSubtractZero(const Matrix& a, const Matrix& b, Matrix& c);
void DiagonalProductZero(const Matrix& a, const Matrix& b, Matrix& c);

// These take the shape and the rest of `c` from `full`.
void AddDiagonal(const Matrix& full, const Matrix& diagonal, Matrix& c);
void AddDiagonalOf(const Matrix& diagonal, const Matrix& full, Matrix& c);
void SubtractDiagonal(const Matrix& full, const Matrix& diagonal, Matrix& c);

// The product of the diagonal's elements.
double DiagonalProductValue(const Matrix& a);

}  // namespace kov::pat
