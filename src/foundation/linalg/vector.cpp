/*
 * Implements the arithmetic as plain loops over flat elements, which is why a Matrix can stand in
 * for a Vector and is then walked row after row. In the element-by-element operations, element k
 * of the result depends only on element k of the inputs, so they work in place without a buffer.
 */
#include "foundation/linalg/vector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace kov::pat {

// The length of `a` sets the number of terms, so `b` must have at least as many elements.
double InnerProduct(const Vector& a, const Vector& b) { return std::inner_product(a.begin(), a.end(), b.begin(), 0.0); }

void Cross(const Vector& a, const Vector& b, Vector& c) {
  // All three elements are computed before any is stored, because each depends on two elements of
  // both inputs. (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
  const double product[] = {a[1] * b[2] - b[1] * a[2], b[0] * a[2] - b[2] * a[0], b[1] * a[0] - a[1] * b[0]};
  std::copy(std::begin(product), std::end(product), c.begin());
}

void Outer(const Vector& a, const Vector& b, Matrix& c) {
  for (int64_t i = 0; i < c.GetRows(); ++i) {
    for (int64_t j = 0; j < c.GetColumns(); ++j) c[i][j] = a[i] * b[j];
  }
}

void Add(const Vector& a, const Vector& b, Vector& c) {
  for (int64_t k = 0; k < c.Count(); ++k) c[k] = a[k] + b[k];
}

void Subtract(const Vector& a, const Vector& b, Vector& c) {
  for (int64_t k = 0; k < c.Count(); ++k) c[k] = a[k] - b[k];
}

void AddScalar(const Vector& a, double scalar, Vector& c) {
  for (int64_t k = 0; k < c.Count(); ++k) c[k] = a[k] + scalar;
}

void SubtractScalar(const Vector& a, double scalar, Vector& c) { AddScalar(a, -scalar, c); }

void ScalarSubtract(double scalar, const Vector& a, Vector& c) {
  for (int64_t k = 0; k < c.Count(); ++k) c[k] = scalar - a[k];
}

void Scale(const Vector& a, double factor, Vector& c) {
  // Runs over the length of `a`, not of `c` as in the functions above; further elements of `c`
  // keep their values.
  for (int64_t k = 0; k < a.Count(); ++k) c[k] = factor * a[k];
}

bool AllFinite(const Vector& values) {
  // True for an empty vector.
  return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

void SwapDoubles(double& a, double& b) { std::swap(a, b); }

double ValueRangeInit(double& largest, double& smallest) {
  // With no values to search, `smallest` stays above `largest`. Negative values would leave
  // `largest` at 0.
  largest = 0;
  smallest = std::numeric_limits<double>::max();
  return smallest;
}

}  // namespace kov::pat
