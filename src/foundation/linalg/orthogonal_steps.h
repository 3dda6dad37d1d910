// The two orthogonal transformations that the iterative decompositions are made of.
#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/linalg/vector.h"

namespace kov::pat {

// How often a decomposition tries to isolate one value.
inline constexpr int kMaxDecompositionIterations = 30;

inline double PlainHypotenuse(double a, double b) { return std::sqrt(a * a + b * b); }

// Unlike std::copysign, takes -0 as positive.
inline double WithSignOf(double magnitude, double sign) { return sign >= 0 ? magnitude : -magnitude; }

struct GivensRotation {
  double cosine = 1;
  double sine = 0;

  // The rotation that turns (a, b), of the given length, into (length, 0).
  static GivensRotation Aligning(double a, double b, double length) {
    const double reciprocal = 1 / length;
    return {a * reciprocal, b * reciprocal};
  }

  void Apply(double& first, double& second) const {
    const double rotatedFirst = first * cosine + second * sine;
    second = second * cosine - first * sine;
    first = rotatedFirst;
  }

  void ApplyToColumns(Matrix& matrix, int64_t first, int64_t second) const {
    for (int64_t row = 0; row < matrix.GetRows(); ++row) Apply(matrix[row][first], matrix[row][second]);
  }
};

// A stretch of a matrix's row or column.
struct MatrixSlice {
  double* first;
  int64_t count;
  int64_t stride;

  // From element (row, column) to the end of that row, or of that column. The element may lie just past the end.
  static MatrixSlice RowFrom(Matrix& matrix, int64_t row, int64_t column) {
    return {matrix[row] + column, matrix.GetColumns() - column, 1};
  }
  static MatrixSlice ColumnFrom(Matrix& matrix, int64_t row, int64_t column) {
    const int64_t count = matrix.GetRows() - row;
    return {count > 0 ? matrix[row] + column : nullptr, count, matrix.GetColumns()};
  }

  double& operator[](int64_t index) const { return first[index * stride]; }

  double Dot(const MatrixSlice& other) const {
    double sum = 0;
    for (int64_t k = 0; k < count; ++k) sum += (*this)[k] * other[k];
    return sum;
  }
  void AddMultiple(double factor, const MatrixSlice& other) const {
    for (int64_t k = 0; k < count; ++k) (*this)[k] += factor * other[k];
  }
  void Scale(double factor) const {
    for (int64_t k = 0; k < count; ++k) (*this)[k] *= factor;
  }
  void Clear() const {
    for (int64_t k = 0; k < count; ++k) (*this)[k] = 0;
  }
};

// The reflection I - u transpose(u) / halfSquaredLength that leaves only one element of a slice.
struct HouseholderReflection {
  double scale = 0;  // what the slice was divided by against overflow; 0 for a zero slice, which needs no reflection
  double remainingElement = 0;
  double halfSquaredLength = 0;

  // Replaces the slice by u.
  static HouseholderReflection Onto(const MatrixSlice& slice, int64_t remaining) {
    double scale = 0;
    for (int64_t k = 0; k < slice.count; ++k) scale += std::abs(slice[k]);
    if (scale == 0) return {};
    slice.Scale(1 / scale);
    const double squaredLength = slice.Dot(slice);
    const double element = slice[remaining];
    const double reflected = -WithSignOf(std::sqrt(squaredLength), element);
    slice[remaining] = element - reflected;
    return {scale, scale * reflected, squaredLength - element * reflected};
  }

  void Apply(const MatrixSlice& u, const MatrixSlice& target) const {
    target.AddMultiple(-u.Dot(target) / halfSquaredLength, u);
  }
};

}  // namespace kov::pat
