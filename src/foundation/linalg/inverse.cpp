/*
 * Chooses a way to invert by size and shape. Invert takes the determinant first, which also yields
 * the LU factors; a regular matrix then goes through cofactors up to 3 x 3 and through those
 * factors beyond, and a singular one, on request, through the singular value decomposition.
 * PseudoInverse reduces other shapes to a square system for Invert. The affine and Gauss-Jordan
 * routines stand apart from this path.
 */
#include "foundation/linalg/inverse.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/linalg/products.h"

namespace kov::pat {
namespace {

constexpr double kDeterminantFloor = std::numeric_limits<double>::epsilon();
constexpr double kGaussJordanPivotFloor = 1e-19;

void InvertByCofactors(const Matrix& a, double determinant, Matrix& inverse) {
  // A separate table lets `inverse` be the same matrix as `a`, as it is when PseudoInverse calls
  // Invert.
  Matrix adjugate(a.GetRows());
  for (int64_t i = 0; i < a.GetRows(); ++i) {
    for (int64_t j = 0; j < a.GetRows(); ++j) adjugate[j][i] = Cofactor(a, i, j);
  }
  Scale(adjugate, 1 / determinant, inverse);
}

int64_t RowOfLargestMagnitude(const Matrix& table, int64_t column) {
  int64_t largest = column;
  for (int64_t i = column + 1; i < table.GetRows(); ++i) {
    if (std::abs(table[i][column]) > std::abs(table[largest][column])) largest = i;
  }
  return largest;
}

// Turns column k into that of the identity.
void EliminateColumn(Matrix& table, int64_t k) {
  const double reciprocal = 1 / table[k][k];
  for (int64_t j = k; j < table.GetColumns(); ++j) table[k][j] *= reciprocal;
  for (int64_t i = 0; i < table.GetRows(); ++i) {
    if (i == k) continue;
    // Saved first, because the inner loop overwrites table[i][k] at its first step.
    const double multiple = table[i][k];
    for (int64_t j = k; j < table.GetColumns(); ++j) table[i][j] -= multiple * table[k][j];
  }
}

}  // namespace

NumericStatus Invert(const Matrix& a, Matrix& inverse, IfSingular ifSingular, InversionDetails* details) {
  InversionDetails own;
  InversionDetails& work = details ? *details : own;
  work.determinant = Determinant(a, &work.lu);
  work.svd = {};
  // The test is absolute: a diagonal of three times 1e-6 has the determinant 1e-18 and counts as
  // singular.
  if (AllFinite(a) && std::abs(work.determinant) > kDeterminantFloor) {
    if (a.GetRows() > kMaxCofactorSize) return InvertFromLu(work.lu, inverse);
    InvertByCofactors(a, work.determinant, inverse);
    return NumericStatus::kOk;
  }
  if (ifSingular == IfSingular::kGiveUp) return NumericStatus::kSingular;
  if (work.svd.Decompose(a) != NumericStatus::kOk) return NumericStatus::kNoConvergence;
  PseudoInverseFromSvd(work.svd, inverse);
  return NumericStatus::kSingular;
}

NumericStatus PseudoInverse(const Matrix& a, Matrix& inverse, IfSingular ifSingular) {
  if (a.GetRows() == a.GetColumns()) return Invert(a, inverse, ifSingular);
  // The result is the inverse of transpose(a) a, times transpose(a). For a single column 3, 4 that
  // is 1/25 times the row 3, 4, or 0.12, 0.16.
  Matrix normal(a.GetColumns());
  TransposeMultiply(a, a, normal);
  const NumericStatus status = Invert(normal, normal, ifSingular);
  if (YieldsInverse(status, ifSingular)) MultiplyABt(normal, a, inverse);
  return status;
}

NumericStatus InvertAffine2x3(const Matrix& a, Matrix& inverse) {
  const double determinant = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  // The last column is the shift carried back through the inverse: scale 2 with shift 6, 8 gives
  // scale 0.5 with shift -3, -4.
  inverse.Assign({{a[1][1], -a[0][1], a[0][1] * a[1][2] - a[1][1] * a[0][2]},
                  {-a[1][0], a[0][0], a[1][0] * a[0][2] - a[0][0] * a[1][2]}});
  for (double& element : inverse) element /= determinant;
  return NumericStatus::kOk;
}

bool InvertGaussJordan(const Matrix& a, Matrix& inverse) {
  if (a.IsEmpty() || !AllFinite(a)) return false;
  const int64_t size = a.GetRows();
  Matrix table(size, 2 * size);
  for (int64_t i = 0; i < size; ++i) {
    std::copy_n(a[i], size, table[i]);
    table[i][size + i] = 1;
  }
  for (int64_t k = 0; k < size; ++k) {
    // Whole rows are exchanged, so the right half follows along and needs no reordering at the
    // end.
    table.SwapRows(k, RowOfLargestMagnitude(table, k));
    if (std::abs(table[k][k]) < kGaussJordanPivotFloor) return false;
    EliminateColumn(table, k);
  }
  for (int64_t i = 0; i < size; ++i) std::copy_n(table[i] + size, size, inverse[i]);
  return true;
}

}  // namespace kov::pat
