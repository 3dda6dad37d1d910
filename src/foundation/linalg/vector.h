// Dense vectors and matrices of doubles, and the arithmetic that walks their elements.
//
// Throughout this folder the inputs come first and the destination last. Unless an operation says otherwise, the
// caller sizes the destination, which may be one of the inputs. No shape is checked.
#pragma once

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "foundation/linalg/row_table.h"

namespace kov::pat {

using Vector = DynArray<double>;
using Matrix = RowTable;

// The sum over the elements of `a`; 0 when it has none.
double InnerProduct(const Vector& a, const Vector& b);
inline double Dot(const Vector& a, const Vector& b) { return InnerProduct(a, b); }

// Of three elements each.
void Cross(const Vector& a, const Vector& b, Vector& c);
// c[i][j] = a[i] b[j]
void Outer(const Vector& a, const Vector& b, Matrix& c);

// Element by element, so these also serve matrices of one shape.
void Add(const Vector& a, const Vector& b, Vector& c);
void Subtract(const Vector& a, const Vector& b, Vector& c);
void AddScalar(const Vector& a, double scalar, Vector& c);
void SubtractScalar(const Vector& a, double scalar, Vector& c);
void ScalarSubtract(double scalar, const Vector& a, Vector& c);
void Scale(const Vector& a, double factor, Vector& c);

bool AllFinite(const Vector& values);

inline double* ElementAt(double* values, int64_t index) { return values + index; }
void SwapDoubles(double& a, double& b);

// Starts a search for the extremes of values that are not negative. Returns `smallest`.
double ValueRangeInit(double& largest, double& smallest);

}  // namespace kov::pat
