// LU decomposition of square matrices, and what follows from it.
#pragma once

#include <cstdint>

#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

struct LuFactors {
  Matrix lu;                 // the lower factor, without its unit diagonal, and the upper factor
  DynArray<int64_t> pivots;  // entry j is the row that was exchanged with row j
  int64_t parity = 1;        // +1 or -1, for an even or odd number of exchanges
  bool complete = false;     // only complete factors can be solved with
};

// The reciprocal of each row's largest magnitude. kSingular at the first row that is zero or not finite.
NumericStatus LuRowScales(const Matrix& a, Vector& scales);

// Crout's method with implicit partial pivoting; of equal pivots the later row is taken. Sizes the factors itself.
// kSingular for an empty matrix, for a row without a scale (`lu` is then not written), and at a pivot of exactly 0.
NumericStatus LuDecompose(const Matrix& a, LuFactors& factors);

// Solves a x = b. `x` takes the shape of `b`.
void LuSolve(const LuFactors& factors, const Matrix& b, Matrix& x);
void LuSolveVector(const LuFactors& factors, const Vector& b, Vector& x);

NumericStatus InvertFromLu(const LuFactors& factors, Matrix& inverse);
double DeterminantFromLu(const LuFactors& factors);

// By cofactors up to 3 x 3, through the decomposition beyond. When given, `factors` are filled for every size.
double Determinant(const Matrix& a, LuFactors* factors = nullptr);

// The largest matrix whose determinant and inverse come from its cofactors.
inline constexpr int64_t kMaxCofactorSize = 3;

// The signed minor of element (row, column), for sizes up to kMaxCofactorSize.
double Cofactor(const Matrix& a, int64_t row, int64_t column);

}  // namespace kov::pat
