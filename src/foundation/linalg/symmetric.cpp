/*
 * Computes eigenvalues and eigenvectors in two stages, and Cholesky factors on their own.
 * TridiagonalReduce strips the matrix down to a diagonal and a subdiagonal, leaving its
 * transformation in `a`. TridiagonalQl then drives the subdiagonal to 0 in repeated sweeps and
 * rotates the columns of that transformation into eigenvectors. The eigenvalue path reads the
 * lower triangle of its input, Cholesky the upper one.
 */
#include "foundation/linalg/symmetric.h"

#include <algorithm>
#include <cmath>

#include "foundation/linalg/orthogonal_steps.h"

namespace kov::pat {
namespace {

// Reflects the leading block of `size` rows from both sides. Only its lower triangle is read and written.
void ReflectLeadingBlock(Matrix& a, int64_t size, const MatrixSlice& u, double halfSquaredLength) {
  // With h as `halfSquaredLength`, the block A becomes A - u transpose(p) - p transpose(u), where
  // p is A u / h less a multiple of u. For A = (3, 1; 1, 5), u = (0, 2) and h = 2, p starts as (1,
  // 5), the correction is 10 / 4 = 2.5 and p ends as (1, 0). Only the off-diagonal element
  // changes, from 1 to -1.
  Vector p(size);
  double projection = 0;
  for (int64_t j = 0; j < size; ++j) {
    for (int64_t k = 0; k < size; ++k) p[j] += a[std::max(j, k)][std::min(j, k)] * u[k];
    p[j] /= halfSquaredLength;
    projection += p[j] * u[j];
  }
  const double correction = projection / (2 * halfSquaredLength);
  for (int64_t j = 0; j < size; ++j) {
    p[j] -= correction * u[j];
    // Since k stops at j, each p[k] read here has already been corrected.
    for (int64_t k = 0; k <= j; ++k) a[j][k] -= u[j] * p[k] + p[j] * u[k];
  }
}

MatrixSlice LeftOfDiagonal(Matrix& a, int64_t row) { return {a[row], row, 1}; }
MatrixSlice TopOfColumn(Matrix& a, int64_t column, int64_t count) { return {a[0] + column, count, a.GetColumns()}; }

// The first element from `first` on after which the matrix falls apart. `off[i]` couples elements i and i + 1.
int64_t EndOfBlock(const Vector& diagonal, const Vector& off, int64_t first, int64_t size) {
  for (int64_t i = first; i < size - 1; ++i) {
    const double neighbours = std::abs(diagonal[i]) + std::abs(diagonal[i + 1]);
    // The coupling is negligible when adding it leaves the sum unchanged: 1e-17 beside neighbours
    // of 1 is, but beside neighbours of 0 it is not.
    if (std::abs(off[i]) + neighbours == neighbours) return i;
  }
  return size - 1;
}

// One sweep over the block from `first` to `last`, working upwards. It keeps the sum of the
// diagonal but for rounding. The diagonal (1, 4) with coupling 2 becomes (0, 5) with coupling 0 in
// a single sweep.
void QlSweep(Vector& diagonal, Vector& off, int64_t first, int64_t last, Matrix& vectors) {
  // The shift is the eigenvalue of the top 2 x 2 block that lies nearer to diagonal[first].
  // off[first] is not 0 here, or EndOfBlock would have returned `first`.
  const double gap = (diagonal[first + 1] - diagonal[first]) / (2 * off[first]);
  double leading = diagonal[last] - diagonal[first] + off[first] / (gap + WithSignOf(PlainHypotenuse(gap, 1), gap));
  // Not a rotation yet: the ones let the first step take off[last - 1] whole, both as bulge and as
  // coupling.
  GivensRotation rotation{1, 1};
  double shift = 0;
  for (int64_t i = last - 1; i >= first; --i) {
    const double bulge = rotation.sine * off[i];
    const double coupling = rotation.cosine * off[i];
    off[i + 1] = PlainHypotenuse(bulge, leading);
    diagonal[i + 1] -= shift;
    if (off[i + 1] == 0) {  // underflow has split the block
      off[last] = 0;
      return;
    }
    rotation = {leading / off[i + 1], bulge / off[i + 1]};
    const double mixed = (diagonal[i] - diagonal[i + 1]) * rotation.sine + 2 * rotation.cosine * coupling;
    shift = rotation.sine * mixed;
    diagonal[i + 1] += shift;
    leading = rotation.cosine * mixed - coupling;
    // The vectors undergo the same rotation as the matrix, which is what turns them into
    // eigenvectors.
    rotation.ApplyToColumns(vectors, i + 1, i);
  }
  diagonal[first] -= shift;
  off[first] = leading;
  off[last] = 0;
}

}  // namespace

NumericStatus SymmetricEigen(Matrix& a, Vector& eigenvalues) {
  Vector subdiagonal(a.GetRows());
  TridiagonalReduce(a, eigenvalues, subdiagonal);
  return TridiagonalQl(eigenvalues, subdiagonal, a);
}

void TridiagonalReduce(Matrix& a, Vector& diagonal, Vector& subdiagonal) {
  const int64_t size = a.GetRows();
  DynArray<HouseholderReflection> reflections(size);
  // Rows 0 and 1 have nothing left of the subdiagonal to remove. Going upwards, each reflection
  // changes only the block above its own row, so the vector kept in row i survives for the second
  // loop.
  for (int64_t i = size - 1; i >= 2; --i) {
    const MatrixSlice u = LeftOfDiagonal(a, i);
    reflections[i] = HouseholderReflection::Onto(u, i - 1);
    subdiagonal[i] = reflections[i].remainingElement;
    if (reflections[i].scale != 0) ReflectLeadingBlock(a, i, u, reflections[i].halfSquaredLength);
  }
  if (size > 1) subdiagonal[1] = a[1][0];
  if (size > 0) subdiagonal[0] = 0;

  // The product of the reflections grows from the top left corner, over the rows that have been used.
  for (int64_t i = 0; i < size; ++i) {
    const MatrixSlice u = LeftOfDiagonal(a, i);
    if (reflections[i].scale != 0) {
      for (int64_t j = 0; j < i; ++j) reflections[i].Apply(u, TopOfColumn(a, j, i));
    }
    // The diagonal element has to be saved before the 1 replaces it. Clearing the rest of row and
    // column i then borders the finished block with an identity, ready for the next reflection.
    diagonal[i] = a[i][i];
    a[i][i] = 1;
    u.Clear();
    TopOfColumn(a, i, i).Clear();
  }
}

NumericStatus TridiagonalQl(Vector& diagonal, Vector& subdiagonal, Matrix& vectors) {
  const int64_t size = vectors.GetRows();
  if (size < 1) return NumericStatus::kOk;
  // Moves each coupling down one place, from (0, p, q) to (p, q, 0), as EndOfBlock and QlSweep
  // expect.
  std::copy_n(subdiagonal.begin() + 1, size - 1, subdiagonal.begin());
  subdiagonal[size - 1] = 0;
  for (int64_t first = 0; first < size; ++first) {
    for (int iteration = 0;; ++iteration) {
      const int64_t last = EndOfBlock(diagonal, subdiagonal, first, size);
      if (last == first) break;
      if (iteration == kMaxDecompositionIterations) return NumericStatus::kNoConvergence;
      QlSweep(diagonal, subdiagonal, first, last, vectors);
    }
    // An infinite diagonal element swallows any finite coupling and so passes for converged; this
    // catches it.
    if (!std::isfinite(diagonal[first])) return NumericStatus::kNoConvergence;
  }
  return NumericStatus::kOk;
}

NumericStatus Cholesky(const Matrix& a, Matrix& lower) {
  lower.Assign(a);
  const int64_t size = lower.GetRows();
  for (int64_t i = 0; i < size; ++i) {
    // Starting at j = i computes the diagonal element before the rest of column i is divided by
    // it. The matrix (4, 2; 2, 5) gives 2, then 2 / 2 = 1, then the root of 5 - 1, which is 2.
    for (int64_t j = i; j < size; ++j) {
      double sum = lower[i][j];
      for (int64_t k = i - 1; k >= 0; --k) sum -= lower[i][k] * lower[j][k];
      if (j > i) {
        lower[j][i] = sum / lower[i][i];
      } else if (sum > 0 && std::isfinite(sum)) {
        lower[i][i] = std::sqrt(sum);
      } else {
        return NumericStatus::kNotPositiveDefinite;
      }
    }
  }
  // Until now the upper triangle held the input that the sums start from, so it can only be
  // cleared at the end.
  for (int64_t i = 0; i < size; ++i) MatrixSlice::RowFrom(lower, i, i + 1).Clear();
  return NumericStatus::kOk;
}

}  // namespace kov::pat
