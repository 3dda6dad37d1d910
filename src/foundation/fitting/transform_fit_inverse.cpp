// Finds the world rectangle behind a pixel rectangle: cheap fixed-point steps for as long as they help, then damped
// Newton steps on a Jacobian of finite differences.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "foundation/fitting/transform_fit.h"
#include "foundation/linalg/solver_workspace.h"

namespace kov::pat {
namespace {

// Bounds the sum of the five absolute differences, not each one.
constexpr double kTolerancePixels = 0.05;
constexpr int kMaxIterations = 50;
constexpr int kMaxFixedPointIterations = 25;
constexpr double kFirstDifferenceStep = 0.1;
constexpr double kStepRecovery = 1.5;

// This order ties the Jacobian's columns to the components of the Newton step, so both must go
// through this array.
constexpr std::array kParameters = {&RotatedRect::x, &RotatedRect::y, &RotatedRect::width, &RotatedRect::height,
                                    &RotatedRect::angle};
constexpr int64_t kParameterCount = std::ssize(kParameters);

struct Estimate {
  RotatedRect world;
  RotatedRect pixels;  // what `world` converts to

  Point2D WorldUnitsPerPixel() const {
    // A world width of 50 shown as 200 pixels gives 0.25. A side without extent in pixels gives 0,
    // so nothing is moved on its account.
    return {pixels.width == 0 ? 0 : world.width / pixels.width, pixels.height == 0 ? 0 : world.height / pixels.height};
  }
};

bool HasNegativeSize(const RotatedRect& rect) { return rect.width < 0 || rect.height < 0; }

// Holds the best estimate so far, and computes every step from it, never from a rejected guess. It
// starts with fixed-point steps and changes to Newton steps for good once a guess fails to
// improve, cannot be converted or has a negative size, or when the fixed-point iterations run out.
class InverseSearch {
 public:
  InverseSearch(const PointConversion& conversion, RectReference reference, const RotatedRect& target, bool mirrored)
      : conversion_(conversion),
        reference_(reference),
        target_(target),
        pixelsPerDegree_(std::max(target.width, target.height) * kRadiansPerDegree),
        orientation_(mirrored ? -1 : 1) {}

  ConversionStatus Run(RotatedRect guess) {
    for (int iteration = 1;; ++iteration) {
      const std::optional<RotatedRect> pixels = ToPixels(guess);
      if (!pixels && iteration == 1) return ConversionStatus::kNotConvertible;
      if (!pixels) useNewton_ = true;
      // After a failed conversion the best estimate is judged against itself. That is no
      // improvement, so it shortens the next step if a Newton step has been tried already.
      Judge(pixels ? Estimate{guess, *pixels} : best_);

      // Tested before the iteration limit, so the guess of the last permitted step can still
      // succeed.
      if (bestError_ < kTolerancePixels) return ConversionStatus::kDone;
      if (iteration > kMaxIterations) return ConversionStatus::kNotConverged;
      if (iteration > kMaxFixedPointIterations) useNewton_ = true;

      const std::optional<RotatedRect> next = useNewton_ ? NewtonStep() : FixedPointStep();
      if (!next) return ConversionStatus::kNotConverged;
      if (HasNegativeSize(*next)) useNewton_ = true;
      // Going back to the best estimate spends an iteration, but like a failed conversion it makes
      // a later Newton step shorter.
      guess = HasNegativeSize(*next) ? best_.world : *next;
    }
  }

  const RotatedRect& Best() const { return best_.world; }

 private:
  std::optional<RotatedRect> ToPixels(const RotatedRect& world) const {
    ConvertedRect converted;
    if (FitTransform(conversion_, reference_, world, converted) != ConversionStatus::kDone) return std::nullopt;
    return converted.rect;
  }

  // In pixels throughout: the angle counts as the arc that it spans at the rectangle's size.
  Vector Difference(const RotatedRect& a, const RotatedRect& b) const {
    const RotatedRect difference = SubtractRects(a, b);
    // At 200 pixels for the longer side, one degree counts as about 3.5 pixels.
    return {difference.x, difference.y, difference.width, difference.height, difference.angle * pixelsPerDegree_};
  }

  // Keeps an estimate that improves on the best one, and otherwise makes the next step more careful.
  void Judge(const Estimate& estimate) {
    double error = 0;
    for (const double component : Difference(estimate.pixels, target_)) error += std::abs(component);
    if (error < bestError_) {
      best_ = estimate;
      bestError_ = error;
      // Lets a shortened step grow again: 0.5 becomes 0.75 and then 1, the full step.
      stepFraction_ = std::min(1.0, kStepRecovery * stepFraction_);
    } else if (!useNewton_) {
      useNewton_ = true;
    } else if (hasTriedNewton_) {
      differenceStep_ /= 2;
      stepFraction_ /= 2;
    }
  }

  // Carries the residual over to world units as if the conversion only scaled, turned and mirrored.
  RotatedRect FixedPointStep() const {
    const auto& [world, pixels] = best_;
    const RotatedRect residual = SubtractRects(pixels, target_);
    const Point2D scale = best_.WorldUnitsPerPixel();
    // The move is turned into the rectangle's own axes, scaled along each, flipped if mirrored,
    // and turned to the world angle. At 0.25 world units per pixel, an unturned rectangle that
    // lies 8 pixels left of its target moves right by 2.
    const Point2D local = Point2D{-residual.x, -residual.y}.RotatedDegrees(-pixels.angle);
    const Point2D move = Point2D{local.x * scale.x, local.y * scale.y * orientation_}.RotatedDegrees(world.angle);
    const double pixelTurn = -residual.angle * kRadiansPerDegree;
    // Weighs both sides, as a turn is distorted where the two scales differ. With equal scales the
    // sums cancel and the turn is the pixel turn, reversed if mirrored.
    const double turn =
        std::atan2(orientation_ * std::sin(pixelTurn) * (pixels.height * scale.x + pixels.width * scale.y),
                   std::cos(pixelTurn) * (pixels.width * scale.x + pixels.height * scale.y));
    return AddRects(world,
                    {move.x, move.y, -residual.width * scale.x, -residual.height * scale.y, turn * kDegreesPerRadian});
  }

  std::optional<Matrix> Jacobian() const {
    const Point2D scale = best_.WorldUnitsPerPixel();
    const double meanScale = std::sqrt(scale.x * scale.y);
    // Steps that each shift the picture by about a pixel, before the difference step reduces them
    // to a tenth or less.
    const RotatedRect unitSteps{meanScale, meanScale, scale.x, scale.y, 1 / pixelsPerDegree_};
    Matrix jacobian(kParameterCount);
    for (int64_t j = 0; j < kParameterCount; ++j) {
      const double step = unitSteps.*kParameters[j] * differenceStep_;
      // A side without extent in pixels has no step to divide by. Its column is left out, and the
      // solver's pseudo-inverse copes with the singular matrix.
      if (step == 0) continue;
      RotatedRect nudge;
      nudge.*kParameters[j] = step;
      const std::optional<RotatedRect> pixels = ToPixels(AddRects(best_.world, nudge));
      if (!pixels) return std::nullopt;
      Vector slopes = Difference(*pixels, best_.pixels);
      Scale(slopes, 1 / step, slopes);
      jacobian.SetColumn(slopes, j);
    }
    return jacobian;
  }

  std::optional<RotatedRect> NewtonStep() {
    // Set before the Jacobian is built, so that a guess from this step that fails will shorten the
    // next.
    hasTriedNewton_ = true;
    const std::optional<Matrix> jacobian = Jacobian();
    if (!jacobian) return std::nullopt;
    Vector excess(kParameterCount);
    // The rows are in pixels but the columns in each parameter's own unit, so the solution can be
    // subtracted from the world rectangle directly, with its angle in degrees.
    SolverWorkspace().FactorAndSolveVector(*jacobian, Difference(best_.pixels, target_), excess,
                                           IfSingular::kUsePseudoInverse);
    RotatedRect next = best_.world;
    for (int64_t j = 0; j < kParameterCount; ++j) next.*kParameters[j] -= stepFraction_ * excess[j];
    return next;
  }

  // Held by reference, so it must outlive the search.
  const PointConversion& conversion_;
  const RectReference reference_;
  const RotatedRect target_;
  const double pixelsPerDegree_;
  const double orientation_;

  Estimate best_;
  // Starts so high that the first finite error is accepted.
  double bestError_ = std::numeric_limits<double>::max();
  bool useNewton_ = false;
  bool hasTriedNewton_ = false;
  double stepFraction_ = 1;
  // Unlike the step fraction, this is only ever halved.
  double differenceStep_ = kFirstDifferenceStep;
};

}  // namespace

ConversionStatus FitTransformInverse(const PointConversion& conversion, RectReference reference,
                                     const RotatedRect& pixels, ConvertedRect& world) {
  // A point has no size from which to derive scales or the weight of an angle, so it is converted
  // directly.
  if (pixels.width == 0 && pixels.height == 0) {
    const auto point = ConvertPoint(conversion, CalDirection::kToWorld, {pixels.x, pixels.y});
    if (!point) return ConversionStatus::kNotConvertible;
    world = {{point->x, point->y}, false};
    return ConversionStatus::kDone;
  }

  ConvertedRect guess;
  ConversionStatus status = FitConvertedRect(conversion, CalDirection::kToWorld, reference, pixels, guess);
  if (status != ConversionStatus::kDone) return status;
  // Whether the figure is mirrored is taken from this first conversion and stays fixed during the
  // search.
  InverseSearch search(conversion, reference, pixels, guess.mirrored);
  status = search.Run(guess.rect);
  // Even a search that has not converged leaves its best estimate here.
  if (status != ConversionStatus::kNotConvertible) world = {search.Best(), guess.mirrored};
  return status;
}

}  // namespace kov::pat
