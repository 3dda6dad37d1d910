// Least-squares polynomials.
#pragma once

#include <cstdint>

#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

// Fits y(x) through the samples; `y` has at least as many as `x`. `coefficients` gets degree + 1 elements, highest
// power first. With too few distinct abscissae, or samples that are not finite, the result is kSingular: the
// coefficients then keep their values, and those that were added are 0.
NumericStatus FitPolynomial(const Vector& x, const Vector& y, int64_t degree, Vector& coefficients);

}  // namespace kov::pat
