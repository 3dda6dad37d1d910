// The affine map that best carries a quadrilateral onto an upright rectangle.
#pragma once

#include "foundation/geometry/point2d.h"
#include "foundation/linalg/numeric_status.h"
#include "foundation/linalg/vector.h"

namespace kov::pat {

// `data` holds six points as x, y pairs: the quadrilateral's corners, then (X0, Y0) and (X1, Y1). The corners go to
// (X0, Y0), (X1, Y0), (X1, Y1) and (X0, Y1) in turn, by p -> linear p + translation; both outputs are sized here.
// In every case the corners' centroid is subtracted from all six points in place, and stored in `centre` if given.
// Collinear corners give kDegenerate and leave the map unwritten.
NumericStatus FitQuadToRectangle(Matrix& linear, Vector& data, Vector& translation, Point2D* centre = nullptr);

}  // namespace kov::pat
