// Decompositions of symmetric matrices.
#pragma once

#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

// The eigenvalues come in no particular order; column i of `a` becomes the unit eigenvector of eigenvalue i.
// After kNoConvergence neither means anything.
NumericStatus SymmetricEigen(Matrix& a, Vector& eigenvalues);

// Householder reduction to a tridiagonal matrix; `a` becomes the orthogonal transformation that does it.
// Element i of `subdiagonal` stands left of element i of `diagonal`, and the first is 0.
void TridiagonalReduce(Matrix& a, Vector& diagonal, Vector& subdiagonal);

// QL iteration with implicit shifts. `diagonal` becomes the eigenvalues, `subdiagonal` is used up, and the rotations
// are accumulated into the columns of `vectors`, whose rows give the size.
NumericStatus TridiagonalQl(Vector& diagonal, Vector& subdiagonal, Matrix& vectors);

// a = lower transpose(lower), from the upper triangle of `a`. Sizes `lower`, which a failure leaves partly computed.
NumericStatus Cholesky(const Matrix& a, Matrix& lower);

}  // namespace kov::pat
