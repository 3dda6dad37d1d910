// The singular value decomposition a = u w transpose(v), and what follows from it.
#pragma once

#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

// The Golub-Reinsch method, for a matrix of any shape with n columns. `a` becomes u. The caller sizes `w` and `v` to
// n x n; only the diagonal of `w` is written, with values that are not negative, in no particular order.
// After kNoConvergence the matrices mean nothing.
NumericStatus SingularValueDecomposition(Matrix& a, Matrix& w, Matrix& v);
inline NumericStatus SingularValueDecompositionVariant(Matrix& a, Matrix& w, Matrix& v) {
  return SingularValueDecomposition(a, w, v);
}

// The same form for a matrix that is diagonal already; signs stay in `w`.
NumericStatus DiagonalSvd(Matrix& a, Matrix& w, Matrix& v);

struct SvdFactors {
  Matrix u;
  Matrix w;
  Matrix v;

  // Sizes and fills the factors.
  NumericStatus Decompose(const Matrix& a);
};

// Replaces the singular values by their reciprocals, or by 0 where they are mere rounding noise, and multiplies out.
NumericStatus PseudoInverseFromSvd(SvdFactors& factors, Matrix& inverse);

// The largest singular value over the smallest. kSingular when the smallest is at most 1e-30; a matrix that is
// singular but for rounding gets a huge number instead. `condition` is written only with kOk.
NumericStatus ConditionNumber(const Matrix& a, double& condition, SvdFactors* factors = nullptr);

// The same from the diagonal of `a`: kSingular when the smallest element is 0, kDegenerate when it is negative or tiny.
NumericStatus DiagonalConditionNumber(const Matrix& a, double& condition, SvdFactors* factors = nullptr);

// Whether there is a condition number, and it is at most 1e10.
bool IsWellConditioned(const Matrix& a);

// The unit vector that `a` shrinks most. `a` is overwritten; `direction` is written only with kOk.
NumericStatus SmallestSingularVector(Matrix& a, Vector& direction);

}  // namespace kov::pat
