/*
 * Evaluates each product as a formula for one element, which Tabulate calls for the positions of
 * the destination. The results gather in a temporary and are copied over at the end, so a formula
 * sees unchanged inputs even when the destination is one of them. Sum runs the inner loop, and the
 * row or column count of an input gives its number of terms. ProductDiagonal and
 * MultiplyDiagonalVector write straight into the destination, since no element they write is read
 * again.
 */
#include "foundation/linalg/products.h"

#include <algorithm>

namespace kov::pat {
namespace {

// Goes through a temporary, so that `element` may read the destination.
template <typename Element>
void Tabulate(Matrix& destination, Element element) {
  Matrix result(destination.GetRows(), destination.GetColumns());
  for (int64_t i = 0; i < result.GetRows(); ++i) {
    for (int64_t j = 0; j < result.GetColumns(); ++j) result[i][j] = element(i, j);
  }
  destination.Assign(result);
}

// Elements from `count` on become 0.
template <typename Element>
void Tabulate(Vector& destination, int64_t count, Element element) {
  // `count` must not exceed the destination's size, which is all the room `result` has.
  Vector result(destination.Count());
  for (int64_t i = 0; i < count; ++i) result[i] = element(i);
  std::copy(result.begin(), result.end(), destination.begin());
}

template <typename Term>
double Sum(int64_t count, Term term) {
  double sum = 0;
  for (int64_t k = 0; k < count; ++k) sum += term(k);
  return sum;
}

double RowTimesColumn(const Matrix& a, int64_t row, const Matrix& b, int64_t column) {
  return Sum(a.GetColumns(), [&](int64_t k) { return a[row][k] * b[k][column]; });
}

}  // namespace

void Multiply(const Matrix& a, const Matrix& b, Matrix& c) {
  Tabulate(c, [&](int64_t i, int64_t j) { return RowTimesColumn(a, i, b, j); });
}

void TransposeMultiply(const Matrix& a, const Matrix& b, Matrix& c) {
  Tabulate(c, [&](int64_t i, int64_t j) { return Sum(a.GetRows(), [&](int64_t k) { return a[k][i] * b[k][j]; }); });
}

void MultiplyABt(const Matrix& a, const Matrix& b, Matrix& c) {
  Tabulate(c, [&](int64_t i, int64_t j) { return Sum(a.GetColumns(), [&](int64_t k) { return a[i][k] * b[j][k]; }); });
}

void MultiplySymmetric(const Matrix& a, const Matrix& b, Matrix& c) {
  // Element (2, 0) is computed as row 0 times column 2, exactly like (0, 2), so rounding cannot
  // make `c` asymmetric.
  Tabulate(c, [&](int64_t i, int64_t j) { return RowTimesColumn(a, std::min(i, j), b, std::max(i, j)); });
}

void MultiplyHomogeneous(const Matrix& a, const Matrix& b, Matrix& c) {
  const int64_t lastRow = c.GetRows() - 1;
  // The last row of `b` is copied as it stands. `c` needs as many rows as `a`: with one fewer, its
  // last row would get this copy instead of a product.
  Tabulate(c, [&](int64_t i, int64_t j) { return i == lastRow ? b[b.GetRows() - 1][j] : RowTimesColumn(a, i, b, j); });
}

void ProductDiagonal(const Matrix& a, const Matrix& b, Matrix& c) {
  // Step i reads row i of `a` and column i of `b`, and neither holds a diagonal element written by
  // an earlier step. The result is therefore right even when `c` is `a` or `b`.
  for (int64_t i = 0; i < c.GetRows(); ++i) c[i][i] = RowTimesColumn(a, i, b, i);
}

void MultiplyVector(const Matrix& a, const Vector& x, Vector& y) {
  Tabulate(y, a.GetRows(), [&](int64_t i) { return Sum(a.GetColumns(), [&](int64_t k) { return a[i][k] * x[k]; }); });
}

void VectorMultiply(const Vector& x, const Matrix& a, Vector& y) {
  Tabulate(y, a.GetColumns(), [&](int64_t j) { return Sum(a.GetRows(), [&](int64_t k) { return x[k] * a[k][j]; }); });
}

void MultiplyDiagonalRight(const Matrix& a, const Matrix& diagonal, Matrix& c) {
  Tabulate(c, [&](int64_t i, int64_t j) { return a[i][j] * diagonal[j][j]; });
}

void MultiplyDiagonalLeft(const Matrix& diagonal, const Matrix& b, Matrix& c) {
  Tabulate(c, [&](int64_t i, int64_t j) { return diagonal[i][i] * b[i][j]; });
}

void MultiplyDiagonalVector(const Matrix& diagonal, const Vector& x, Vector& y) {
  for (int64_t i = 0; i < y.Count(); ++i) y[i] = diagonal[i][i] * x[i];
}

void Transpose(const Matrix& a, Matrix& transposed) {
  Tabulate(transposed, [&](int64_t i, int64_t j) { return a[j][i]; });
}

}  // namespace kov::pat
