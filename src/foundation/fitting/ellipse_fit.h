// Direct least-squares ellipses through a run of points.
#pragma once

#include <span>

#include "foundation/fitting/conic.h"
#include "foundation/fitting/contour.h"

namespace kov::pat {

// How many ends of the major axis a run passes, judged from its first, middle and last point.
enum class ArcKind { kNoVertex = 0, kOneVertex = 1, kBothVertices = 2 };

// The error is algebraic: it follows the points' distances from the ellipse, but by a factor that depends on the
// ellipse and on the method.
struct EllipseFitResult : FitResult, Ellipse {
  double startAngle = 0;
  double endAngle = 0;  // a full turn after every successful fit
  ArcKind arcKind = ArcKind::kNoVertex;
  Point2D vertex;              // one that the run passes
  double oppositeVertexY = 0;  // when it passes both
};

// Solves for all six coefficients at once, in coordinates that are only scaled. Where those are too ill conditioned,
// as for exact points or an ellipse far from the origin, the result is that of FitEllipseVariant.
// The conic is projected onto each fixed point in turn, so it passes through the last one.
// Only `result.succeeded` tells whether there is an ellipse; the error is returned.
double FitEllipse(EllipseFitResult& result, const PointArray& points, double scale = 1, const CyclicRange& range = {},
                  std::span<const Point2D> fixedPoints = {});

// Solves for the three quadratic coefficients, in centred and standardised coordinates. Otherwise as FitEllipse,
// except that an unusable ellipse returns 0.
double FitEllipseVariant(EllipseFitResult& result, const PointArray& points, double scale = 1,
                         const CyclicRange& range = {}, std::span<const Point2D> fixedPoints = {});

// Classifies the run against the result's ellipse and writes the vertex fields that the kind has.
ArcKind EllipseArcVertex(EllipseFitResult& result, const ContourRun& run, double scale);

}  // namespace kov::pat
