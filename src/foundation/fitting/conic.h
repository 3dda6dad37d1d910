// Conics A x^2 + B x y + C y^2 + D x + E y + F = 0, held as the vector (A, B, C, D, E, F).
#pragma once

#include <cstdint>

#include "foundation/geometry/point2d.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

enum ConicCoefficient : int64_t { kConicA, kConicB, kConicC, kConicD, kConicE, kConicF, kConicCoefficientCount };

struct Ellipse {
  double major = 0;  // the semi-axes
  double minor = 0;
  Point2D centre;
  double angle = 0;  // of the major axis, in radians
};

enum class ConicShape {
  kEllipse,
  kOpen,            // a parabola, a hyperbola, or coefficients that are not finite
  kUnusableEllipse  // it has no real points, or passes too close to the origin
};

// (x^2, x y, y^2, x, y, 1): its dot product with a conic is 0 for a point on the conic.
Vector ConicTerms(Point2D point);

// Scales the coefficients so that F is -1.
void NormalizeConic(Vector& conic);

// For a normalised conic. `ellipse` is written only with kEllipse.
ConicShape ConicToEllipse(const Vector& conic, Ellipse& ellipse);

// Multiplies a 6 x 6 matrix from the left by the matrix of the quadratic form B^2 - 4 A C.
void ApplyConicConstraint(Matrix& m);

// Subtracts the eigenvalue from the diagonal of a matrix that ApplyConicConstraint has made, and gives its left
// eigenvector with C = 1. Where there is none, the elements are infinite or NaN.
void ConicEigenvector(Matrix& m, double eigenvalue, Vector& conic);

}  // namespace kov::pat
