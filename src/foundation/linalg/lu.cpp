/*
 * Splits a square matrix into triangular factors, column by column, and derives solutions,
 * inverses and determinants from them. LuDecompose has to come first and leaves its outcome in
 * `complete`. InvertFromLu and DeterminantFromLu test that mark, while LuSolve and LuSolveVector
 * leave the test to their caller. Determinants of small matrices come from cofactors instead.
 */
#include "foundation/linalg/lu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/linalg/diagonal.h"

namespace kov::pat {
namespace {

constexpr double kPivotFloor = 1e-20;

// Subtracts what the earlier columns contribute to column j.
void ReduceColumn(Matrix& lu, int64_t j) {
  // Rows go downwards, because row i uses the finished elements above it in this column.
  for (int64_t i = 0; i < lu.GetRows(); ++i) {
    for (int64_t k = 0; k < std::min(i, j); ++k) lu[i][j] -= lu[i][k] * lu[k][j];
  }
}

int64_t ChoosePivotRow(const Matrix& lu, const Vector& scales, int64_t j) {
  int64_t chosen = j;
  double best = 0;
  for (int64_t i = j; i < lu.GetRows(); ++i) {
    // The scales make rows comparable: for rows (10, 10000) and (1, 1) the merits are 0.001 and 1,
    // so the second is chosen although 10 is larger.
    const double merit = scales[i] * std::abs(lu[i][j]);
    if (merit >= best) {
      best = merit;
      chosen = i;
    }
  }
  return chosen;
}

// False when the column has no pivot.
bool FactorColumn(LuFactors& factors, Vector& scales, int64_t j) {
  Matrix& lu = factors.lu;
  ReduceColumn(lu, j);
  const int64_t pivotRow = ChoosePivotRow(lu, scales, j);
  factors.pivots[j] = pivotRow;
  if (pivotRow != j) {
    lu.SwapRows(pivotRow, j);
    factors.parity = -factors.parity;
    // Row j is settled and its scale is not read again, so only the displaced row's scale has to
    // move.
    scales[pivotRow] = scales[j];
  }
  const bool hasPivot = lu[j][j] != 0;
  // Keeps the reciprocal finite; the column is still reported as failed.
  if (!hasPivot) lu[j][j] = kPivotFloor;
  const double reciprocal = 1 / lu[j][j];
  for (int64_t i = j + 1; i < lu.GetRows(); ++i) lu[i][j] *= reciprocal;
  return hasPivot;
}

bool Factorise(const Matrix& a, LuFactors& factors) {
  const int64_t size = a.GetRows();
  factors.parity = 1;
  factors.pivots = DynArray<int64_t>(size);
  if (size == 0) return false;
  if (size == 1) {
    factors.lu.Assign(a);
    // A single element is held to the pivot floor, whereas a pivot of a larger matrix fails only
    // at exactly 0.
    return AllFinite(a) && std::abs(a[0][0]) >= kPivotFloor;
  }
  Vector scales(size);
  if (LuRowScales(a, scales) != NumericStatus::kOk) return false;
  factors.lu.Assign(a);
  for (int64_t j = 0; j < size; ++j) {
    if (!FactorColumn(factors, scales, j)) return false;
  }
  return true;
}

}  // namespace

NumericStatus LuRowScales(const Matrix& a, Vector& scales) {
  for (int64_t i = 0; i < a.GetRows(); ++i) {
    double largest = 0;
    for (int64_t k = 0; k < a.GetColumns(); ++k) {
      // std::max would pass over a NaN here, so it needs a test of its own.
      if (!std::isfinite(a[i][k])) return NumericStatus::kSingular;
      largest = std::max(largest, std::abs(a[i][k]));
    }
    if (largest == 0) return NumericStatus::kSingular;
    scales[i] = 1 / largest;
  }
  return NumericStatus::kOk;
}

NumericStatus LuDecompose(const Matrix& a, LuFactors& factors) {
  factors.complete = Factorise(a, factors);
  return factors.complete ? NumericStatus::kOk : NumericStatus::kSingular;
}

void LuSolveVector(const LuFactors& factors, const Vector& b, Vector& x) {
  const Matrix& lu = factors.lu;
  const int64_t size = lu.GetRows();
  x = b;
  for (int64_t i = 0; i < size; ++i) {
    // An exchange reaches only downwards, to entries not yet reduced, so it can go along with the
    // substitution. The lower factor has a unit diagonal, hence no division in this loop.
    std::swap(x[i], x[factors.pivots[i]]);
    for (int64_t k = 0; k < i; ++k) x[i] -= lu[i][k] * x[k];
  }
  for (int64_t i = size - 1; i >= 0; --i) {
    for (int64_t k = i + 1; k < size; ++k) x[i] -= lu[i][k] * x[k];
    x[i] /= lu[i][i];
  }
}

void LuSolve(const LuFactors& factors, const Matrix& b, Matrix& x) {
  x.Assign(b);
  Vector column(x.GetRows());
  for (int64_t j = 0; j < x.GetColumns(); ++j) {
    x.GetColumn(j, column);
    LuSolveVector(factors, column, column);
    x.SetColumn(column, j);
  }
}

NumericStatus InvertFromLu(const LuFactors& factors, Matrix& inverse) {
  if (!factors.complete) return NumericStatus::kSingular;
  // `inverse` must already have the size of the factors.
  inverse.SetIdentity();
  LuSolve(factors, inverse, inverse);
  return NumericStatus::kOk;
}

double DeterminantFromLu(const LuFactors& factors) {
  // The lower factor's determinant is 1, and each row exchange flips the sign.
  return factors.complete ? static_cast<double>(factors.parity) * DiagonalProductValue(factors.lu) : 0;
}

double Cofactor(const Matrix& a, int64_t row, int64_t column) {
  if (a.GetRows() == 1) return 1;
  if (a.GetRows() == 2) return row == column ? a[1 - row][1 - column] : -a[1 - row][1 - column];
  // Taking rows and columns cyclically supplies the sign.
  const double* upper = a[(row + 1) % 3];
  const double* lower = a[(row + 2) % 3];
  const int64_t left = (column + 1) % 3;
  const int64_t right = (column + 2) % 3;
  // For element (0, 1) this is a[1][2] a[2][0] - a[1][0] a[2][2], which is the plain minor already
  // negated.
  return upper[left] * lower[right] - upper[right] * lower[left];
}

double Determinant(const Matrix& a, LuFactors* factors) {
  if (a.GetRows() > kMaxCofactorSize) {
    LuFactors own;
    LuFactors& used = factors ? *factors : own;
    LuDecompose(a, used);
    return DeterminantFromLu(used);
  }
  double determinant = 0;
  for (int64_t j = 0; j < a.GetRows(); ++j) determinant += a[0][j] * Cofactor(a, 0, j);
  // A failure here does not change the determinant from the cofactors; it shows only in
  // `complete`.
  if (factors) LuDecompose(a, *factors);
  return determinant;
}

}  // namespace kov::pat
