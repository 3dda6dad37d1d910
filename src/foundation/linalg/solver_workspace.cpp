/*
 * Turns a system into a stored form and records in `type_` how to apply it. Factor sends a square
 * matrix to an LU decomposition, with a pseudo-inverse as the fallback, and other shapes to a
 * pseudo-inverse at once. SetDiagonal and SetOrthogonal fill `inverse_` directly. Solve and
 * SolveVector then branch on `type_`, so one of the former has to come first.
 */
#include "foundation/linalg/solver_workspace.h"

#include "foundation/linalg/diagonal.h"
#include "foundation/linalg/products.h"
#include "foundation/linalg/svd.h"

namespace kov::pat {

NumericStatus SolverWorkspace::Factor(const Matrix& a, IfSingular ifSingular) {
  // Reset first, because the failing paths return without setting it, and Solve must not go on
  // using an earlier system.
  type_ = Type::kNone;
  inverse_.Resize(a.GetColumns(), a.GetRows(), false);
  if (a.GetRows() == a.GetColumns()) return FactorSquare(a, ifSingular);
  const NumericStatus status = PseudoInverse(a, inverse_, ifSingular);
  if (YieldsInverse(status, ifSingular)) type_ = Type::kLeastSquares;
  return status;
}

NumericStatus SolverWorkspace::FactorSquare(const Matrix& a, IfSingular ifSingular) {
  determinant_ = Determinant(a, &lu_);
  // The cofactors of a small matrix round differently from its decomposition, so either may be the one to find 0.
  if (determinant_ != 0 && lu_.complete) {
    type_ = Type::kLu;
    return NumericStatus::kOk;
  }
  SvdFactors svd;
  if (ifSingular == IfSingular::kUsePseudoInverse && svd.Decompose(a) == NumericStatus::kOk) {
    PseudoInverseFromSvd(svd, inverse_);
    type_ = Type::kInverse;
  }
  // Returned with or without a pseudo-inverse in place; only the type, kInverse or kNone, tells
  // the two apart.
  return NumericStatus::kSingular;
}

NumericStatus SolverWorkspace::SetDiagonal(const Matrix& diagonal) {
  // Set whatever InvertDiagonal returns, so that a diagonal with zeros can still be solved.
  type_ = Type::kDiagonal;
  inverse_.ResizeSquare(diagonal.GetRows(), false);
  return InvertDiagonal(diagonal, inverse_);
}

NumericStatus SolverWorkspace::SetOrthogonal(const Matrix& orthogonal) {
  // The transpose of an orthogonal matrix is its inverse. Nothing checks that the argument is
  // orthogonal.
  type_ = Type::kInverse;
  inverse_.Resize(orthogonal.GetColumns(), orthogonal.GetRows(), false);
  return TransposeChecked(orthogonal, inverse_);
}

NumericStatus SolverWorkspace::Solve(const Matrix& b, Matrix& x) const {
  if (type_ == Type::kNone) return NumericStatus::kSingular;
  if (type_ == Type::kLu) {
    LuSolve(lu_, b, x);
  } else if (type_ == Type::kDiagonal) {
    MultiplyDiagonalLeft(inverse_, b, x);
  } else {
    Multiply(inverse_, b, x);
  }
  return NumericStatus::kOk;
}

NumericStatus SolverWorkspace::SolveVector(const Vector& b, Vector& x) const {
  if (type_ == Type::kNone) return NumericStatus::kSingular;
  if (type_ == Type::kLu) {
    LuSolveVector(lu_, b, x);
  } else if (type_ == Type::kDiagonal) {
    MultiplyDiagonalVector(inverse_, b, x);
  } else {
    MultiplyVector(inverse_, b, x);
  }
  return NumericStatus::kOk;
}

NumericStatus SolverWorkspace::FactorAndSolve(const Matrix& a, const Matrix& b, Matrix& x, IfSingular ifSingular) {
  const NumericStatus status = Factor(a, ifSingular);
  // The status of Solve is dropped. After kSingular, `x` holds a solution if the type is kInverse
  // and is untouched if it is kNone.
  Solve(b, x);
  return status;
}

NumericStatus SolverWorkspace::FactorAndSolveVector(const Matrix& a, const Vector& b, Vector& x,
                                                    IfSingular ifSingular) {
  const NumericStatus status = Factor(a, ifSingular);
  SolveVector(b, x);
  return status;
}

}  // namespace kov::pat
