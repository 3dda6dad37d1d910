/*
 * Builds pseudo-inverses, condition numbers and the direction of greatest shrinkage on top of
 * SingularValueDecomposition. SvdFactors::Decompose prepares the three matrices and runs it, and
 * the other functions read the singular values off the diagonal of `w`. ExtremesOfDiagonal finds
 * the largest and smallest of them, which set the noise limit, the condition number and the choice
 * of a column of `v`.
 */
#include "foundation/linalg/svd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/linalg/products.h"

namespace kov::pat {
namespace {

constexpr double kReciprocalFloor = 1e-15;
constexpr double kConditionFloor = 1e-30;
constexpr double kMaxGoodCondition = 1e10;

struct DiagonalExtremes {
  double largest = 0;
  double smallest = 0;
  int64_t firstSmallest = 0;
};

// A NaN comes out as the smallest.
DiagonalExtremes ExtremesOfDiagonal(const Matrix& a) {
  DiagonalExtremes extremes;
  if (a.IsEmpty()) return extremes;
  ValueRangeInit(extremes.largest, extremes.smallest);
  for (int64_t i = 0; i < a.GetColumns(); ++i) {
    extremes.largest = std::max(extremes.largest, a[i][i]);
    // The strict comparison keeps the first of equal values: 3, 1, 1 gives index 1. A NaN compares
    // false, hence the separate test.
    if (a[i][i] < extremes.smallest || std::isnan(a[i][i])) {
      extremes.smallest = a[i][i];
      extremes.firstSmallest = i;
    }
  }
  return extremes;
}

}  // namespace

NumericStatus DiagonalSvd(Matrix& a, Matrix& w, Matrix& v) {
  // Must precede SetIdentity, which overwrites `a`. `w` takes its shape here, but `v` has to be
  // sized already.
  w.Assign(a);
  a.SetIdentity();
  v.SetIdentity();
  return NumericStatus::kOk;
}

NumericStatus SvdFactors::Decompose(const Matrix& a) {
  u.Assign(a);
  // The decomposition writes only the diagonal, so the zeros elsewhere come from here.
  w.ResizeSquare(u.GetColumns(), false);
  v.ResizeSquare(u.GetColumns(), false);
  return SingularValueDecomposition(u, w, v);
}

NumericStatus PseudoInverseFromSvd(SvdFactors& factors, Matrix& inverse) {
  Matrix& w = factors.w;
  const int64_t size = w.GetColumns();
  // Has to be computed before the loop below overwrites `w`. With 3 columns and a largest value of
  // 1000 it is about 6.7e-13, so a singular value of 1e-13 counts as 0.
  const double noise =
      static_cast<double>(size) * std::numeric_limits<double>::epsilon() * ExtremesOfDiagonal(w).largest;
  const double floor = std::max(kReciprocalFloor, noise);
  // A NaN fails the comparison and becomes 0 too. `w` holds reciprocals from here on, so the same
  // factors cannot be passed in a second time.
  for (int64_t i = 0; i < size; ++i) w[i][i] = w[i][i] > floor ? 1 / w[i][i] : 0;

  Matrix scaledU(factors.u);
  // v w transpose(u) is formed as v transpose(u w). The scaling is done on a copy, which leaves
  // `factors.u` as it was.
  MultiplyDiagonalRight(scaledU, w, scaledU);
  MultiplyABt(factors.v, scaledU, inverse);
  return NumericStatus::kOk;
}

NumericStatus ConditionNumber(const Matrix& a, double& condition, SvdFactors* factors) {
  SvdFactors own;
  SvdFactors& used = factors ? *factors : own;
  if (used.Decompose(a) != NumericStatus::kOk) return NumericStatus::kNoConvergence;
  // Singular values are not negative, so kDegenerate can only mean a tiny or NaN value here and is
  // reported as kSingular.
  return DiagonalConditionNumber(used.w, condition) == NumericStatus::kOk ? NumericStatus::kOk
                                                                          : NumericStatus::kSingular;
}

NumericStatus DiagonalConditionNumber(const Matrix& a, double& condition, SvdFactors* factors) {
  if (factors) {
    factors->u.Assign(a);
    factors->v.ResizeSquare(a.GetColumns(), false);
    DiagonalSvd(factors->u, factors->w, factors->v);
  }
  const DiagonalExtremes extremes = ExtremesOfDiagonal(a);
  if (extremes.smallest == 0) return NumericStatus::kSingular;
  // Written as a negation so that a NaN is rejected as well.
  if (!(extremes.smallest > kConditionFloor)) return NumericStatus::kDegenerate;
  condition = extremes.largest / extremes.smallest;
  return NumericStatus::kOk;
}

bool IsWellConditioned(const Matrix& a) {
  double condition = 0;
  return ConditionNumber(a, condition) == NumericStatus::kOk && condition <= kMaxGoodCondition;
}

NumericStatus SmallestSingularVector(Matrix& a, Vector& direction) {
  Matrix w(a.GetColumns());
  Matrix v(a.GetColumns());
  const NumericStatus status = SingularValueDecomposition(a, w, v);
  // `a` maps column i of `v` to a vector of length w[i][i], so the column of the smallest value is
  // the one wanted. `direction` needs room for one element per column of `a`.
  if (status == NumericStatus::kOk) v.GetColumn(ExtremesOfDiagonal(w).firstSmallest, direction);
  return status;
}

}  // namespace kov::pat
