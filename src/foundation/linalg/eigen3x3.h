// Closed forms for the eigenvalues and eigenvectors of small matrices that need not be symmetric.
#pragma once

#include "foundation/linalg/vector.h"

namespace kov::pat {

// Solves the characteristic cubic of the top left 3 x 3 block, to about eight digits of the largest root. `roots` gets
// three elements: the largest, smallest and middle root; or, unless there are three distinct real ones, one root and
// two zeros.
void Eigenvalues3x3(const Matrix& m, Vector& roots);
// The same on a scaled copy, for elements whose sixth power may leave the range of a double.
void Eigenvalues3x3Scaled(const Matrix& m, Vector& roots);

// Subtracts the eigenvalue from the diagonal of `m` and gives the right eigenvector whose last element is 1.
// Where there is none, the elements are infinite or NaN.
void Eigenvector3x3(Matrix& m, double eigenvalue, Vector& vector);

}  // namespace kov::pat
