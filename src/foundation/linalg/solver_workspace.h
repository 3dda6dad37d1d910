// A linear system that is factorised once and solved for many right-hand sides.
#pragma once

#include "foundation/linalg/inverse.h"
#include "foundation/linalg/lu.h"
#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

class SolverWorkspace {
 public:
  enum class Type { kNone = 0, kInverse = 1, kDiagonal = 2, kLu = 3, kLeastSquares = 4 };

  // A square system is singular when its determinant or a pivot is exactly 0; any other is solved by least squares.
  // With kUsePseudoInverse a singular system still reports kSingular, and its solutions are those of least norm.
  // A system that cannot be solved leaves the type kNone.
  NumericStatus Factor(const Matrix& a, IfSingular ifSingular);
  // With kSingular, solutions have 0 where the diagonal has.
  NumericStatus SetDiagonal(const Matrix& diagonal);
  NumericStatus SetOrthogonal(const Matrix& orthogonal);

  // The caller sizes `x`. Without a factorisation it stays untouched and the result is kSingular.
  NumericStatus Solve(const Matrix& b, Matrix& x) const;
  NumericStatus SolveVector(const Vector& b, Vector& x) const;

  // These return the status of the factorisation.
  NumericStatus FactorAndSolve(const Matrix& a, const Matrix& b, Matrix& x, IfSingular ifSingular);
  NumericStatus FactorAndSolveVector(const Matrix& a, const Vector& b, Vector& x, IfSingular ifSingular);

  Type GetType() const { return type_; }
  // Of the square system that was last given to Factor.
  double GetDeterminant() const { return determinant_; }

 private:
  NumericStatus FactorSquare(const Matrix& a, IfSingular ifSingular);

  Type type_ = Type::kNone;
  LuFactors lu_;
  double determinant_ = 0;
  Matrix inverse_;  // for every type but kLu
};

}  // namespace kov::pat
