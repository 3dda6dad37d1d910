/*
 * Fits a circle by solving linear equations for its coefficients, not by iterating on distances.
 * The coefficients are first solved freely, then shifted so that fixed points lie on the circle,
 * and only then turned into a centre and radius, which the limits may change. The work is done in
 * the units of the points, with offsets from their centroid, and the scale is applied at the end.
 * A failed fit leaves a default result.
 */
#include "foundation/fitting/circle_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/geometry/angles.h"
#include "foundation/linalg/inverse.h"
#include "foundation/linalg/products.h"
#include "foundation/linalg/solver_workspace.h"

namespace kov::pat {
namespace {

// An absolute bound, so it depends on the units: the points (0, 0), (1, 0) and (0, 1) give 1/3 * 3
// = 1, but at a thousandth of that size 1e-12, which is rejected.
constexpr double kMinNormalDeterminant = 1e-10;

using FixedPoints = std::array<Point2D, 2>;

// u^2 + v^2 + Dot(linear, (u, v)) + constant = 0, with (u, v) measured from the centroid.
struct CircleEquation {
  Point2D linear;
  double constant = 0;

  double ValueAt(Point2D offset) const { return Dot(offset, offset) + Dot(linear, offset) + constant; }
  // From completing the square: linear (-2, 0) and constant -3 give 1 + 3 = 4, so radius 2. It is
  // negative where no real circle exists.
  double SquaredRadius() const { return Dot(linear, linear) / 4 - constant; }
};

struct Circle {
  Point2D centre;
  double radius = 0;
};

// Weighted offsets from the centroid sum to zero, so the 3 x 3 system splits into a 2 x 2 one for
// the linear part and a plain mean for the constant. The points (1, 0), (-1, 0), (0, 1) and (0,
// -1) give zero moments and a sum of -4, hence constant -1 and radius 1.
CircleEquation SolveNormalEquations(const ContourRun& run, const Scatter& scatter) {
  Point2D moments;
  double sum = 0;
  for (const auto& [point, weight] : run.visited) {
    const Point2D offset = point - scatter.centroid;
    const double target = -weight * Dot(offset, offset);
    moments.Add(target * offset);
    sum += target;
  }
  return {scatter.Solve(moments), sum / scatter.weight};
}

// By Lagrange multipliers. Two equal points leave the equation as it is.
void ConstrainToPoints(CircleEquation& equation, const Scatter& scatter, const FixedPoints& fixed) {
  Matrix inverseNormal{{scatter.xx, scatter.xy, 0}, {scatter.xy, scatter.yy, 0}, {0, 0, scatter.weight}};
  Invert(inverseNormal, inverseNormal, IfSingular::kUsePseudoInverse);
  const Point2D first = fixed[0] - scatter.centroid;
  const Point2D second = fixed[1] - scatter.centroid;
  const Matrix constraints{{first.x, first.y, 1}, {second.x, second.y, 1}};
  Matrix responses(3, 2);
  MultiplyABt(inverseNormal, constraints, responses);
  Matrix coupling(2);
  MultiplySymmetric(constraints, responses, coupling);

  Vector multipliers(2);
  // The right side cancels what each fixed point now leaves in the equation. Equal points give the
  // coupling two equal rows and no inverse, and the multipliers must then stay zero.
  SolverWorkspace().FactorAndSolveVector(coupling, {-equation.ValueAt(first), -equation.ValueAt(second)}, multipliers,
                                         IfSingular::kGiveUp);
  Vector change(3);
  MultiplyVector(responses, multipliers, change);
  equation.linear.Add({change[0], change[1]});
  equation.constant += change[2];
}

double SumSquaredResiduals(const CircleEquation& equation, const ContourRun& run, Point2D centroid) {
  double sum = 0;
  for (const auto& [point, weight] : run.visited) {
    const double residual = equation.ValueAt(point - centroid);
    sum += weight * residual * residual;
  }
  return sum;
}

// The circle of the same radius through both points, on the side where the given one lies.
std::optional<Circle> MoveThroughPoints(const Circle& circle, Point2D first, Point2D second) {
  const Point2D chord = second - first;
  // The squared distance of the centre from the chord: radius 5 and a chord of 6 give 25 - 9 = 16,
  // so 4. It is negative when the radius is less than half the chord.
  const double squaredHeight = circle.radius * circle.radius - Dot(chord, chord) / 4;
  if (squaredHeight < 0) return std::nullopt;
  const Point2D middle = Midpoint(first, second);
  const Point2D side = circle.centre - middle;
  // Equal points have no chord to be perpendicular to, so the centre then moves along the line
  // from the point to the old centre.
  const Point2D direction = first == second ? side : (Cross(chord, side) < 0 ? -1 : 1) * chord.Perpendicular();
  return Circle{middle + std::sqrt(squaredHeight) / direction.Length() * direction, circle.radius};
}

// Takes and gives a circle in the units of the points.
std::optional<Circle> LimitRadius(const Circle& circle, Point2D centroid, const CircleConstraints& constraints,
                                  double scale) {
  // The lower limit is applied last and wins if the two conflict. With scale 2, a maximum of 10
  // cuts a radius of 30 to 20, and the centre keeps 2/3 of its offset from the centroid.
  const double radius = std::max(std::min(circle.radius, constraints.maxRadius * scale), constraints.minRadius * scale);
  if (radius == circle.radius) return circle;
  const Circle limited{centroid + radius / circle.radius * (circle.centre - centroid), radius};
  if (!constraints.fixedPoints) return limited;
  return MoveThroughPoints(limited, constraints.fixedPoints->front(), constraints.fixedPoints->back());
}

void ChooseArc(CircleFitResult& result, const ContourRun& run, Point2D centre) {
  const auto angleOf = [&](Point2D point) {
    const double angle = (point - centre).Angle();
    return angle < 0 ? angle + kRadiansPerTurn : angle;
  };
  // The braces choose the overload that returns values; the one with two arguments would return
  // references to temporaries that are gone by the next line.
  const auto [low, high] = std::minmax({angleOf(run.first), angleOf(run.last)});
  const double middle = angleOf(run.middle);
  // Ends at 350 and 10 degrees with the middle at 0 give an arc from 350 to 370, not from 10 to
  // 350.
  const bool crossesZero = middle < low || middle > high;
  result.startAngle = crossesZero ? high : low;
  result.endAngle = crossesZero ? low + kRadiansPerTurn : high;
}

double FitCircleToRun(CircleFitResult& result, const ContourRun& run, double scale,
                      const CircleConstraints& constraints) {
  result = {};
  if (run.visited.empty()) return kNoFit;
  const Scatter scatter = Scatter::Of(run.visited);
  if (scatter.weight == 0) return kNoWeight;
  if (!scatter.SpansPlane() || scatter.Determinant() * scatter.weight < kMinNormalDeterminant) return kNoFit;

  CircleEquation equation = SolveNormalEquations(run, scatter);
  if (const auto& fixed = constraints.fixedPoints) {
    if (!IsFinite(fixed->front()) || !IsFinite(fixed->back())) return kNoFit;
    ConstrainToPoints(equation, scatter, *fixed);
  }
  // Written as a negation so that NaN is rejected too.
  if (!(equation.SquaredRadius() > 0)) return kNoFit;
  const Circle fitted{scatter.centroid - 0.5 * equation.linear, std::sqrt(equation.SquaredRadius())};
  const std::optional<Circle> circle = LimitRadius(fitted, scatter.centroid, constraints, scale);

  const double meanSquare = SumSquaredResiduals(equation, run, scatter.centroid) / std::ssize(run.visited);
  const double error = std::sqrt(std::abs(meanSquare)) / scale;
  if (!circle || !IsFinite(circle->centre) || !std::isfinite(error)) return kNoFit;
  result = {{true, error}, circle->radius / scale, circle->centre.Scaled(1 / scale)};
  // Comes after the assignment above, which would reset the angles, and takes the unscaled centre
  // because the run's points are unscaled.
  ChooseArc(result, run, circle->centre);
  return error;
}

}  // namespace

double FitCircle(CircleFitResult& result, const PointArray& points, double scale, const CyclicRange& range,
                 const CircleConstraints& constraints) {
  return FitCircleToRun(result, ContourRun::Of(points, range), scale, constraints);
}

double FitCircleWeighted(CircleFitResult& result, const PointArray& points, const Vector& weights, double scale,
                         const CyclicRange& range) {
  return FitCircleToRun(result, ContourRun::Of(points, range, &weights), scale, {});
}

}  // namespace kov::pat
