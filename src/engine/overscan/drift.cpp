/*
 * Describes drift as two cubics in degrees, one for each axis. FitDrift makes them from samples,
 * TurnDrift adapts them to a turned sub-model, and EvaluatePolynomial reads them, so all must keep
 * the same order of coefficients.
 */
#include "engine/overscan/drift.h"

#include <algorithm>

#include "engine/objects/rotated_model.h"
#include "foundation/fitting/polynomial_fit.h"

namespace kov::pat {
namespace {

Cubic FitCubic(std::span<const DriftSample> samples, double Point2D::*axis) {
  Vector degrees(std::ssize(samples));
  Vector offsets(std::ssize(samples));
  for (int64_t index = 0; index < std::ssize(samples); ++index) {
    degrees[index] = samples[index].degrees;
    offsets[index] = samples[index].offset.*axis;
  }
  // Starts at zero, and stays so if the fit yields no coefficients to copy.
  Cubic cubic{};
  Vector coefficients;
  FitPolynomial(degrees, offsets, std::ssize(cubic) - 1, coefficients);
  std::ranges::copy(coefficients, cubic.begin());
  return cubic;
}

}  // namespace

double EvaluatePolynomial(std::span<const double> coefficients, double x) {
  double value = 0;
  // Horner's scheme: {2, 3, 4} at 5 goes through 2 and 13 to 69.
  for (const double coefficient : coefficients) value = value * x + coefficient;
  return value;
}

Drift FitDrift(std::span<const DriftSample> samples) {
  return {FitCubic(samples, &Point2D::x), FitCubic(samples, &Point2D::y)};
}

Drift TurnDrift(const Drift& drift, double angle) {
  Drift turned;
  for (size_t term = 0; term < drift.x.size(); ++term) {
    // A turn is linear, so turning the x and y coefficients of each power as a pair turns the
    // drift at every angle.
    const Point2D coefficient = TurnOnScreen({drift.x[term], drift.y[term]}, angle);
    turned.x[term] = coefficient.x;
    turned.y[term] = coefficient.y;
  }
  return turned;
}

}  // namespace kov::pat
