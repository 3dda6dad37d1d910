/*
 * Walks the diagonal of a matrix as evenly spaced offsets into its flat storage and combines the
 * elements found there. The operations that change only the diagonal write straight into the
 * destination. Those that also settle the elements beside it prepare a second matrix, either zeros
 * or a copy of the full operand, and assign it at the end.
 */
#include "foundation/linalg/diagonal.h"

#include <cmath>
#include <functional>

namespace kov::pat {
namespace {

template <typename Operation>
void CombineDiagonals(const Matrix& a, const Matrix& b, Matrix& c, Operation operation) {
  // The offsets come from `c` alone, so `a` and `b` must have its layout. Each element is read
  // before it is written, so `c` may be either operand.
  for (int64_t p = 0; p < c.Count(); p += c.DiagonalStep()) c.Data()[p] = operation(a.Data()[p], b.Data()[p]);
}

// Finishes the result in `rest` before it writes `c`, which may be an operand.
template <typename Operation>
void CombineDiagonalsOver(Matrix rest, const Matrix& a, const Matrix& b, Matrix& c, Operation operation) {
  CombineDiagonals(a, b, rest, operation);
  c.Assign(rest);
}

Matrix ZerosLike(const Matrix& a) { return Matrix(a.GetRows(), a.GetColumns()); }

}  // namespace

void DiagonalAdd(const Matrix& a, const Matrix& b, Matrix& c) { CombineDiagonals(a, b, c, std::plus()); }
void DiagonalSubtract(const Matrix& a, const Matrix& b, Matrix& c) { CombineDiagonals(a, b, c, std::minus()); }
void DiagonalProduct(const Matrix& a, const Matrix& b, Matrix& c) { CombineDiagonals(a, b, c, std::multiplies()); }

void ScaleDiagonal(const Matrix& a, double factor, Matrix& c) {
  for (int64_t p = 0; p < c.Count(); p += c.DiagonalStep()) c.Data()[p] = factor * a.Data()[p];
}

NumericStatus InvertDiagonal(const Matrix& a, Matrix& c) {
  NumericStatus status = NumericStatus::kOk;
  for (int64_t p = 0; p < c.Count(); p += c.DiagonalStep()) {
    // NaN fails this test too. The loop goes on after a failure: a diagonal of 2, 0, 4 becomes
    // 0.5, 0, 0.25 with kSingular.
    const bool hasReciprocal = std::abs(a.Data()[p]) > 0;
    c.Data()[p] = hasReciprocal ? 1 / a.Data()[p] : 0;
    if (!hasReciprocal) status = NumericStatus::kSingular;
  }
  return status;
}

void DiagonalAddZero(const Matrix& a, const Matrix& b, Matrix& c) {
  CombineDiagonalsOver(ZerosLike(c), a, b, c, std::plus());
}

void DiagonalSubtractZero(const Matrix& a, const Matrix& b, Matrix& c) {
  CombineDiagonalsOver(ZerosLike(c), a, b, c, std::minus());
}

void DiagonalProductZero(const Matrix& a, const Matrix& b, Matrix& c) {
  CombineDiagonalsOver(ZerosLike(c), a, b, c, std::multiplies());
}

void AddDiagonal(const Matrix& full, const Matrix& diagonal, Matrix& c) {
  CombineDiagonalsOver(full, full, diagonal, c, std::plus());
}

void AddDiagonalOf(const Matrix& diagonal, const Matrix& full, Matrix& c) { AddDiagonal(full, diagonal, c); }

void SubtractDiagonal(const Matrix& full, const Matrix& diagonal, Matrix& c) {
  CombineDiagonalsOver(full, full, diagonal, c, std::minus());
}

double DiagonalProductValue(const Matrix& a) {
  // An empty matrix gives 1.
  double product = 1;
  for (int64_t p = 0; p < a.Count(); p += a.DiagonalStep()) product *= a.Data()[p];
  return product;
}

}  // namespace kov::pat
