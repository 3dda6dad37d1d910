// Plain matrix arithmetic and comparisons for the tests of the numerics.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "foundation/linalg/vector.h"

namespace kov::test {

using pat::Matrix;
using pat::Vector;

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Small whole numbers, so that products are exact and a rank defect is not lost to rounding.
inline Matrix RandomMatrix(int64_t rows, int64_t columns, std::mt19937& random) {
  Matrix matrix(rows, columns);
  // The remainder runs from 0 to 18, so elements lie between -9 and 9. The cast comes before the
  // subtraction because the generator's numbers are unsigned: 3 - 9 would wrap round instead of
  // giving -6.
  for (double& element : matrix) element = static_cast<double>(random() % 19) - 9;
  return matrix;
}

inline Matrix Times(const Matrix& a, const Matrix& b) {
  Matrix product(a.GetRows(), b.GetColumns());
  // Sums build up in place, so the product has to start as zeros, and a needs as many columns as b
  // has rows.
  for (int64_t k = 0; k < b.GetRows(); ++k) {
    for (int64_t i = 0; i < a.GetRows(); ++i) {
      for (int64_t j = 0; j < b.GetColumns(); ++j) product[i][j] += a[i][k] * b[k][j];
    }
  }
  return product;
}

inline Matrix Transposed(const Matrix& a) {
  Matrix transposed(a.GetColumns(), a.GetRows());
  // Position k is row k / columns, column k % columns: in a 2 by 3 matrix, 5 is row 1, column 2
  // and lands at [2][1].
  for (int64_t k = 0; k < a.Count(); ++k) transposed[k % a.GetColumns()][k / a.GetColumns()] = a.Data()[k];
  return transposed;
}

inline testing::AssertionResult Near(const Vector& actual, const Vector& expected, double tolerance = 1e-11) {
  if (actual.Count() != expected.Count()) return testing::AssertionFailure() << actual.Count() << " elements";
  for (int64_t k = 0; k < actual.Count(); ++k) {
    // The negated <= makes a NaN difference fail, where a plain > would let it pass.
    if (!(std::abs(actual[k] - expected[k]) <= tolerance)) {
      return testing::AssertionFailure() << "element " << k << " is " << actual[k] << ", not " << expected[k];
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace kov::test
