// Inverses and least-squares pseudo-inverses.
#pragma once

#include "foundation/linalg/lu.h"
#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/svd.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

// What to do with a singular system. It is reported as kSingular either way.
enum class IfSingular { kGiveUp, kUsePseudoInverse };

// Whether an inversion that ended with `status` has written its result.
inline bool YieldsInverse(NumericStatus status, IfSingular ifSingular) {
  return status == NumericStatus::kOk ||
         (status == NumericStatus::kSingular && ifSingular == IfSingular::kUsePseudoInverse);
}

// What Invert has worked out on its way.
struct InversionDetails {
  double determinant = 0;
  LuFactors lu;
  SvdFactors svd;  // empty unless a pseudo-inverse was formed; `w` then holds the reciprocals
};

// A matrix is singular when its determinant's magnitude is not above the machine epsilon, whatever the scale of its
// elements. `inverse` is written with kOk, and with kSingular when a pseudo-inverse was asked for; kNoConvergence says
// that none could be found.
NumericStatus Invert(const Matrix& a, Matrix& inverse, IfSingular ifSingular, InversionDetails* details = nullptr);

// Inverts a square matrix, and solves the normal equations of any other; status and writing are as for Invert.
// `inverse` has the shape of the transpose of `a`.
NumericStatus PseudoInverse(const Matrix& a, Matrix& inverse, IfSingular ifSingular);

// For the first two rows of a homogeneous matrix. A singular one is not noticed and gives infinities or NaN.
NumericStatus InvertAffine2x3(const Matrix& a, Matrix& inverse);

// Elimination with partial pivoting. False, with `inverse` untouched, when a column has no pivot.
bool InvertGaussJordan(const Matrix& a, Matrix& inverse);

}  // namespace kov::pat
