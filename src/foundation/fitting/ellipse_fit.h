// Direct least-squares ellipses through a run of points.
#pragma once

#include <span>

#include "foundation/fitting/conic.h"
#include "foundation/fitting/contour.h"

namespace kov::pat {

// How many ends of the major axis a run passes, judged from its first, middle and last point.
enum class ArcKind { kNoVertex = 0, kOneVertex = 1, kBothVertices = 2 };

// Both fits report the same error, a length in the result's units. Let sx and sy be the standard deviations of the
// points along x and y, in those units. Write the fitted conic for coordinates that are centred on the points and
// divided by sx and sy, and scale it to -1 at their centre. The error is the root mean square of its values at the
// points, times sqrt(sx sy). It grows in proportion to the points' distances from the ellipse, by a factor that depends
// on the ellipse's shape alone: about sqrt(2) for a circle.
struct EllipseFitResult : FitResult, Ellipse {
  double startAngle = 0;
  double endAngle = 0;  // a full turn after every successful fit
  ArcKind arcKind = ArcKind::kNoVertex;
  Point2D vertex;              // one that the run passes
  double oppositeVertexY = 0;  // when it passes both
};

// Solves for all six coefficients at once, in coordinates that are only scaled. The result is that of
// FitEllipseVariant where this cannot decide: where the scatter of the terms is ill conditioned (condition number
// above 1e10, as for exact points or an ellipse far from the origin), where no eigenvalue of the constrained problem is
// below -1e-19, where the conic found is open (a parabola or a hyperbola), and where its error is not finite (the
// points' centre on the conic). The conic is projected onto each fixed point in turn, so it passes through the last
// one. Only `result.succeeded` tells whether there is an ellipse; the error is returned.
double FitEllipse(EllipseFitResult& result, const PointArray& points, double scale = 1, const CyclicRange& range = {},
                  std::span<const Point2D> fixedPoints = {});

// Solves for the three quadratic coefficients, in centred and standardised coordinates. Otherwise as FitEllipse,
// except that an unusable ellipse returns 0.
double FitEllipseVariant(EllipseFitResult& result, const PointArray& points, double scale = 1,
                         const CyclicRange& range = {}, std::span<const Point2D> fixedPoints = {});

// Classifies the run against the result's ellipse and writes the vertex fields that the kind has.
ArcKind EllipseArcVertex(EllipseFitResult& result, const ContourRun& run, double scale);

}  // namespace kov::pat
