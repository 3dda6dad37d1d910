/*
 * Fits an ellipse to contour points by least squares, with two solvers that share one reporting
 * step. The first works in coordinates that are only scaled; if it finds nothing or an open conic,
 * the whole fit is redone by the second, which centres and standardises the points. In both, the
 * visited points become a design matrix, its scatter and then an eigenvector, which is adjusted to
 * the fixed points, normalised and measured. Reporting turns that conic into an ellipse in the
 * result's units and classifies the arc last, because this needs the finished ellipse.
 */
#include "foundation/fitting/ellipse_fit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/geometry/angles.h"
#include "foundation/linalg/eigen3x3.h"
#include "foundation/linalg/inverse.h"
#include "foundation/linalg/products.h"
#include "foundation/linalg/svd.h"

namespace kov::pat {
namespace {

constexpr double kMinEigenvalueMagnitude = 1e-19;
constexpr double kMinEliminationPivot = 1e-9;

// There are three quadratic coefficients, and three others.
constexpr int64_t kBlockSize = 3;

// The coordinates in which a conic is fitted.
struct Frame {
  Point2D origin;
  // Multipliers, not divisors: a factor of 0.2 turns 5 units of the points into 1 of the frame.
  Point2D factors;

  Vector TermsOf(Point2D point) const {
    return ConicTerms({factors.x * (point.x - origin.x), factors.y * (point.y - origin.y)});
  }
};

Matrix DesignMatrix(const ContourRun& run, const Frame& frame) {
  Matrix design(std::ssize(run.visited), kConicCoefficientCount);
  for (int64_t i = 0; i < design.GetRows(); ++i) design.SetRow(frame.TermsOf(run.visited[i].point), i);
  return design;
}

Matrix ScatterOfTerms(const Matrix& design) {
  Matrix scatter(kConicCoefficientCount);
  MultiplyAtB(design, design, scatter);
  return scatter;
}

Matrix BlockAt(const Matrix& matrix, int64_t row, int64_t column) {
  Matrix block(kBlockSize);
  for (int64_t i = 0; i < kBlockSize; ++i) std::copy_n(matrix[row + i] + column, kBlockSize, block[i]);
  return block;
}

bool InvertIfWellConditioned(Matrix& matrix) { return IsWellConditioned(matrix) && InvertGaussJordan(matrix, matrix); }

// The last root that is at most `limit`, or 0.
double LastRootUpTo(const Vector& roots, double limit) {
  // 0 doubles as "none found", which a caller with a negative limit can tell from a real root.
  // Roots -3, -1 and 2 give -1 for the limit 0.
  double chosen = 0;
  for (const double root : roots) {
    if (root <= limit) chosen = root;
  }
  return chosen;
}

void ProjectOntoPoints(Vector& conic, const Frame& frame, std::span<const Point2D> points) {
  for (const Point2D point : points) {
    Vector terms = frame.TermsOf(point);
    // Takes away the conic's component along this point's terms. Their dot product is then 0, so
    // the conic passes through the point, but a later point may undo this for an earlier one.
    Scale(terms, Dot(conic, terms) / Dot(terms, terms), terms);
    Subtract(conic, terms, conic);
  }
}

// Eliminates D, E and F, whose best values follow linearly from the others, and solves what remains.
std::optional<Vector> SolveReducedProblem(const Matrix& scatter) {
  Matrix elimination = BlockAt(scatter, kConicD, kConicD);
  if (!InvertIfWellConditioned(elimination)) return std::nullopt;
  Matrix mixed = BlockAt(scatter, kConicA, kConicD);
  // With the scatter in blocks S1, S2 and S3, this is inverse(S3) S2'. It is kept to recover D, E
  // and F below, while m becomes S1 - S2 inverse(S3) S2'.
  MultiplyABt(elimination, mixed, elimination);
  Matrix m(kBlockSize);
  MultiplyAB(mixed, elimination, m);
  Subtract(BlockAt(scatter, kConicA, kConicA), m, m);
  // Inverts the matrix of B^2 - 4AC, which is negative for an ellipse. Since a sum of squares is
  // never negative, the ellipse belongs to a root that is at most 0.
  const Matrix inverseConstraint{{0, 0, -0.5}, {0, 1, 0}, {-0.5, 0, 0}};
  MultiplyAB(inverseConstraint, m, m);

  // Fewer than five points leave the eigenvector undetermined.
  if (std::abs(m[1][1]) < kMinEliminationPivot) return std::nullopt;
  // The pivot that is left in the last row once the middle unknown is eliminated. The check above
  // must come first, because this divides by m[1][1].
  if (std::abs(m[2][0] - m[2][1] * m[1][0] / m[1][1]) < kMinEliminationPivot) return std::nullopt;
  Vector roots;
  Eigenvalues3x3Scaled(m, roots);
  Vector conic;
  Eigenvector3x3(m, LastRootUpTo(roots, 0), conic);
  Vector others(kBlockSize);
  MultiplyVector(elimination, conic, others);
  Scale(others, -1, others);
  conic.AppendAll(others);
  return conic;
}

// Centred on the points, and divided by their spread along each axis.
Frame StandardFrame(const Scatter& scatter) {
  // The reciprocal of the standard deviation: weight 4 and moment 100 give 0.2. An axis without
  // spread keeps its scale, which avoids a division by zero.
  const auto factor = [&](double moment) { return moment > 0 ? std::sqrt(scatter.weight / moment) : 1; };
  return {scatter.centroid, {factor(scatter.xx), factor(scatter.yy)}};
}

// The error that both fits report, whatever frame `conic` is written in: the root mean square of its values at the
// points once it is scaled to -1 at their centroid, in the standard frame, divided by the geometric mean of the
// standard frame's units per unit of the result.
double StandardisedResidual(const ContourRun& run, const Frame& frame, const Vector& conic, double scale) {
  const Scatter scatter = Scatter::Of(run.visited);
  // Dividing by this cancels the arbitrary factor of the conic, so the error does not depend on
  // how it was normalised.
  const double atCentroid = -Dot(conic, frame.TermsOf(scatter.centroid));
  double sumOfSquares = 0;
  for (const WeightedPoint& visited : run.visited) {
    const double value = Dot(conic, frame.TermsOf(visited.point)) / atCentroid;
    sumOfSquares += value * value;
  }
  // Deviations of 20 and 5 at scale 2 give 0.1 and 0.4, with a geometric mean of 0.2, so a
  // residual of 0.01 is reported as 0.05.
  const Point2D standardUnitsPerResultUnit = scale * StandardFrame(scatter).factors;
  return std::sqrt(sumOfSquares / static_cast<double>(run.visited.size())) /
         std::sqrt(standardUnitsPerResultUnit.x * standardUnitsPerResultUnit.y);
}

// A normalised conic whose points p stand for origin + unit p in the result's units.
struct Solution {
  Vector conic;
  double error = kNoFit;
  Point2D origin;
  double unit = 1;
};

ConicShape Report(EllipseFitResult& result, const Solution& solution, const ContourRun& run, double scale) {
  // Counting this as open makes FitEllipse try the other solver.
  if (!std::isfinite(solution.error)) return ConicShape::kOpen;
  const ConicShape shape = ConicToEllipse(solution.conic, result);
  if (shape != ConicShape::kOpen) result.error = solution.error;
  if (shape != ConicShape::kEllipse) return shape;
  // The unit is negative when the centroid's coordinates add up to less than 0. Lengths drop that
  // sign, but the centre needs it to land on the right side of the origin.
  result.major *= std::abs(solution.unit);
  result.minor *= std::abs(solution.unit);
  result.centre = solution.origin + solution.unit * result.centre;
  result.arcKind = EllipseArcVertex(result, run, scale);
  result.endAngle = kRadiansPerTurn;
  result.succeeded = true;
  return shape;
}

std::optional<Solution> SolveInScaledFrame(const ContourRun& run, double scale, std::span<const Point2D> fixedPoints) {
  const Scatter scatter = Scatter::Of(run.visited);
  const double factor = 2 / (scatter.centroid.x + scatter.centroid.y);
  const Frame frame{{}, {factor, factor}};
  Matrix m = ScatterOfTerms(DesignMatrix(run, frame));
  if (!InvertIfWellConditioned(m)) return std::nullopt;
  ApplyConicConstraint(m);
  Vector roots;
  Eigenvalues3x3(m, roots);
  const double eigenvalue = LastRootUpTo(roots, -kMinEigenvalueMagnitude);
  if (eigenvalue == 0) return std::nullopt;

  Vector conic;
  ConicEigenvector(m, eigenvalue, conic);
  ProjectOntoPoints(conic, frame, fixedPoints);
  NormalizeConic(conic);
  // Undoes the frame and applies the scale in one factor. For a centroid of (300, 100) and scale
  // 2, the frame's factor is 0.005 and the unit 100, so a frame length of 0.5 is reported as 50.
  return Solution{conic, StandardisedResidual(run, frame, conic, scale), {}, 1 / (factor * scale)};
}

std::optional<Solution> SolveInStandardFrame(const ContourRun& run, double scale,
                                             std::span<const Point2D> fixedPoints) {
  const Scatter scatter = Scatter::Of(run.visited);
  if (!scatter.SpansPlane()) return std::nullopt;
  const Frame frame = StandardFrame(scatter);
  const Matrix design = DesignMatrix(run, frame);
  std::optional<Vector> conic = SolveReducedProblem(ScatterOfTerms(design));
  if (!conic) return std::nullopt;
  ProjectOntoPoints(*conic, frame, fixedPoints);
  NormalizeConic(*conic);

  const double error = StandardisedResidual(run, frame, *conic, scale);
  const Point2D frameUnitsPerResultUnit = scale * frame.factors;
  // The terms are monomials, so a change of units multiplies each coefficient by its own term of
  // the factors. With 0.2 frame units per result unit along x, the coefficient of x squared
  // shrinks by 0.04.
  const Vector rescaling = ConicTerms(frameUnitsPerResultUnit);
  for (int64_t i = 0; i < kConicCoefficientCount; ++i) (*conic)[i] *= rescaling[i];
  return Solution{*conic, error, scatter.centroid.Scaled(1 / scale)};
}

}  // namespace

double FitEllipse(EllipseFitResult& result, const PointArray& points, double scale, const CyclicRange& range,
                  std::span<const Point2D> fixedPoints) {
  result = {};
  const ContourRun run = ContourRun::Of(points, range);
  // An open conic means that rounding has made one of the two small eigenvalues negative.
  const std::optional<Solution> solution = SolveInScaledFrame(run, scale, fixedPoints);
  if (!solution || Report(result, *solution, run, scale) == ConicShape::kOpen) {
    // Starts again from a cleared result. The returned value is dropped, so an unusable ellipse
    // found there yields its error here and not 0.
    FitEllipseVariant(result, points, scale, range, fixedPoints);
  }
  return result.error;
}

double FitEllipseVariant(EllipseFitResult& result, const PointArray& points, double scale, const CyclicRange& range,
                         std::span<const Point2D> fixedPoints) {
  result = {};
  const ContourRun run = ContourRun::Of(points, range);
  const std::optional<Solution> solution = SolveInStandardFrame(run, scale, fixedPoints);
  if (solution && Report(result, *solution, run, scale) == ConicShape::kUnusableEllipse) return 0;
  return result.error;
}

ArcKind EllipseArcVertex(EllipseFitResult& result, const ContourRun& run, double scale) {
  const Point2D axis = Point2D{result.major, 0}.RotatedCopy(result.angle);
  const auto offsetOf = [&](Point2D point) { return point.DivideBy(scale) - result.centre; };
  const auto isOnSideOfFirst = [&](Point2D point) {
    // A point on the axis gives 0 and so counts as being on the other side.
    return Cross(offsetOf(point), axis) * Cross(offsetOf(run.first), axis) > 0;
  };
  // Ends on opposite sides of the major axis mean one crossing, and the middle point tells at
  // which end. Ends on the same side mean none or two, depending on the middle point's side.
  if (!isOnSideOfFirst(run.last)) {
    result.vertex = Dot(offsetOf(run.middle), axis) >= 0 ? result.centre + axis : result.centre - axis;
    return ArcKind::kOneVertex;
  }
  if (isOnSideOfFirst(run.middle)) return ArcKind::kNoVertex;
  result.vertex = result.centre + axis;
  result.oppositeVertexY = result.centre.y - axis.y;
  return ArcKind::kBothVertices;
}

}  // namespace kov::pat
