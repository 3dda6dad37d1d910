// The singular value decomposition itself: Householder bidiagonalisation, then QR sweeps with implicit shifts.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/linalg/orthogonal_steps.h"
#include "foundation/linalg/svd.h"

namespace kov::pat {
namespace {

// Turns `a` into U and fills `v` with V, so that the input equals U W transpose(V) with a diagonal
// W. It works in place on the caller's matrices, so a failed run leaves them partly transformed.
class GolubReinsch {
 public:
  GolubReinsch(Matrix& a, Matrix& v)
      : a_(a), v_(v), rows_(a.GetRows()), columns_(a.GetColumns()), diagonal_(columns_), above_(columns_) {}

  bool Run() {
    Bidiagonalise();
    // Must come before the left reflections, whose accumulation clears the rows of `a_` that hold
    // the right ones.
    AccumulateRightReflections();
    AccumulateLeftReflections();
    for (int64_t k = columns_ - 1; k >= 0; --k) {
      if (!IsolateValue(k)) return false;
    }
    // An infinite norm makes every finite element negligible, so values that are not finite can
    // get through the loop.
    return AllFinite(diagonal_) && AllFinite(a_);
  }

  const Vector& SingularValues() const { return diagonal_; }

 private:
  // The vectors of the reflections stay in `a_`, where they have made room.
  void Bidiagonalise() {
    double norm = 0;
    for (int64_t i = 0; i < columns_; ++i) {
      if (i < rows_) {
        diagonal_[i] = ReflectColumn(i);
        if (i + 1 < columns_) above_[i + 1] = ReflectRow(i);
      }
      // above_[i] was set in the round before, so both elements of column i are known here.
      norm = std::max(norm, std::abs(diagonal_[i]) + std::abs(above_[i]));
    }
    negligible_ = std::numeric_limits<double>::epsilon() * norm;
  }

  double ReflectColumn(int64_t i) {
    const auto u = MatrixSlice::ColumnFrom(a_, i, i);
    const auto reflection = HouseholderReflection::Onto(u, 0);
    if (reflection.scale == 0) return 0;
    for (int64_t j = i + 1; j < columns_; ++j) reflection.Apply(u, MatrixSlice::ColumnFrom(a_, i, j));
    // Back in the original scale, u[0] times the remaining element is minus half the squared
    // length of u, and the accumulation relies on that. The column (3, 4) leaves -5 and u = (8,
    // 4): 8 * -5 = -40, and 64 + 16 = 80.
    u.Scale(reflection.scale);
    return reflection.remainingElement;
  }

  double ReflectRow(int64_t i) {
    const auto u = MatrixSlice::RowFrom(a_, i, i + 1);
    const auto reflection = HouseholderReflection::Onto(u, 0);
    if (reflection.scale == 0) return 0;
    for (int64_t j = i + 1; j < rows_; ++j) reflection.Apply(u, MatrixSlice::RowFrom(a_, j, i + 1));
    u.Scale(reflection.scale);
    return reflection.remainingElement;
  }

  void AccumulateRightReflections() {
    v_.SetIdentity();
    for (int64_t i = columns_ - 1; i >= 1; --i) {
      // No reflection was made here, and the divisor below would be 0. This also skips rows past
      // the end of a wide matrix.
      if (above_[i] == 0) continue;
      const auto u = MatrixSlice::RowFrom(a_, i - 1, i);
      // Going backwards, only the trailing block differs from the identity, so the columns before
      // i need no update.
      for (int64_t j = i; j < columns_; ++j) {
        const auto column = MatrixSlice::ColumnFrom(v_, i, j);
        // Two divisions, because the product of the divisors may underflow.
        column.AddMultiple(u.Dot(column) / u[0] / above_[i], u);
      }
    }
  }

  void AccumulateLeftReflections() {
    for (int64_t i = std::min(rows_, columns_) - 1; i >= 0; --i) {
      // The row's reflection has been used by now, and its place must hold the zeros of an
      // identity row.
      MatrixSlice::RowFrom(a_, i, i + 1).Clear();
      const auto u = MatrixSlice::ColumnFrom(a_, i, i);
      if (diagonal_[i] == 0) {
        u.Clear();
      } else {
        const double reciprocal = 1 / diagonal_[i];
        for (int64_t j = i + 1; j < columns_; ++j) {
          const auto column = MatrixSlice::ColumnFrom(a_, i, j);
          column.AddMultiple(u.Dot(column) / u[0] * reciprocal, u);
        }
        // Column i is the reflected unit vector, u / diagonal_[i] + (1, 0, ...). For the column
        // (3, 4) that is (8, 4) / -5 + (1, 0) = (-0.6, -0.8), and times -5 it gives (3, 4) again.
        u.Scale(reciprocal);
      }
      u[0] += 1;
    }
  }

  bool IsNegligible(double value) const { return std::abs(value) <= negligible_; }

  // Sweeps until element `last` of the diagonal stands alone.
  bool IsolateValue(int64_t last) {
    for (int iteration = 1;; ++iteration) {
      const int64_t first = SplitOffBlock(last);
      if (first == last) break;
      // The limit is tested before the sweep, so 30 rounds make at most 29 sweeps.
      if (iteration == kMaxDecompositionIterations) return false;
      Sweep(first, last);
    }
    // Singular values are not negative; negating the column of V as well keeps the product.
    if (diagonal_[last] < 0) {
      diagonal_[last] = -diagonal_[last];
      MatrixSlice::ColumnFrom(v_, 0, last).Scale(-1);
    }
    return true;
  }

  // Where the unreduced block that ends at `last` begins.
  int64_t SplitOffBlock(int64_t last) {
    int64_t first = last;
    for (; first > 0 && !IsNegligible(above_[first]); --first) {
      if (IsNegligible(diagonal_[first - 1])) {
        CancelCoupling(first, last);
        break;
      }
    }
    return first;
  }

  // Beside a vanished diagonal element, the element above the diagonal can be rotated out of the matrix.
  void CancelCoupling(int64_t first, int64_t last) {
    // With cosine 0 and sine 1 the whole coupling becomes the first bulge and leaves 0 behind.
    // These rotations act from the left, so they are gathered in U and not in V.
    GivensRotation rotation{0, 1};
    for (int64_t i = first; i <= last; ++i) {
      const double bulge = rotation.sine * above_[i];
      above_[i] *= rotation.cosine;
      if (IsNegligible(bulge)) continue;
      const double length = PlainHypotenuse(bulge, diagonal_[i]);
      rotation = GivensRotation::Aligning(diagonal_[i], -bulge, length);
      diagonal_[i] = length;
      rotation.ApplyToColumns(a_, first - 1, i);
    }
  }

  // The block's leading element, shifted by the eigenvalue of its bottom 2 x 2 minor.
  double ShiftedLeadingElement(int64_t first, int64_t last) const {
    const double x = diagonal_[first];
    const double y = diagonal_[last - 1];
    const double z = diagonal_[last];
    const double g = above_[last - 1];
    const double h = above_[last];
    // The divisors h, y and x were not negligible when SplitOffBlock passed them.
    const double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
    // Adding the root with the sign of f keeps that divisor at magnitude 1 or more.
    return ((x - z) * (x + z) + h * (y / (f + WithSignOf(PlainHypotenuse(f, 1), f)) - h)) / x;
  }

  // Chases the bulge that the shift makes down the block, with rotations from the right and the left in turn.
  void Sweep(int64_t first, int64_t last) {
    double leading = ShiftedLeadingElement(first, last);
    double current = diagonal_[first];
    // Not a true rotation: with 1 and 1 the first round takes above_[first + 1] unchanged, both as
    // bulge and as coupling.
    GivensRotation left{1, 1};
    for (int64_t j = first; j < last; ++j) {
      const double bulgeAbove = left.sine * above_[j + 1];
      double coupling = left.cosine * above_[j + 1];
      above_[j] = PlainHypotenuse(leading, bulgeAbove);
      const auto right = GivensRotation::Aligning(leading, bulgeAbove, above_[j]);
      right.Apply(current, coupling);
      right.ApplyToColumns(v_, j, j + 1);

      const double bulgeBelow = right.sine * diagonal_[j + 1];
      double next = right.cosine * diagonal_[j + 1];
      diagonal_[j] = PlainHypotenuse(current, bulgeBelow);
      // At length 0 there is nothing to turn, and Aligning would divide by it.
      left = diagonal_[j] == 0 ? right : GivensRotation::Aligning(current, bulgeBelow, diagonal_[j]);
      left.Apply(coupling, next);
      left.ApplyToColumns(a_, j, j + 1);

      leading = coupling;
      current = next;
    }
    // The first round left the length of the shifted start here, which is not an element of the
    // matrix.
    above_[first] = 0;
    above_[last] = leading;
    diagonal_[last] = current;
  }

  Matrix& a_;
  Matrix& v_;
  const int64_t rows_;
  const int64_t columns_;
  Vector diagonal_;
  Vector above_;  // element i stands above diagonal element i; the first is always 0
  double negligible_ = 0;
};

}  // namespace

// On failure `w` is untouched, but `a` and `v` are overwritten. On success only the diagonal of
// `w` is written, with the values in no sorted order.
NumericStatus SingularValueDecomposition(Matrix& a, Matrix& w, Matrix& v) {
  GolubReinsch decomposition(a, v);
  if (!decomposition.Run()) return NumericStatus::kNoConvergence;
  for (int64_t i = 0; i < a.GetColumns(); ++i) w[i][i] = decomposition.SingularValues()[i];
  return NumericStatus::kOk;
}

}  // namespace kov::pat
