// A pattern that is turned a little against a sub-model correlates best a little off its true position, towards where
// it has the most contrast. That drift is measured once, and taken off the positions found between two fine angles.
#pragma once

#include <span>

#include "engine/overscan/overscan_record.h"

namespace kov::pat {

// Highest power first; 0 without coefficients.
double EvaluatePolynomial(std::span<const double> coefficients, double x);

inline Point2D DriftAt(const Drift& drift, double degrees) {
  return {EvaluatePolynomial(drift.x, degrees), EvaluatePolynomial(drift.y, degrees)};
}

struct DriftSample {
  double degrees = 0;
  Point2D offset;
};

// The least-squares cubics. All 0 for samples that do not determine them.
Drift FitDrift(std::span<const DriftSample> samples);

// The drift of the same sub-model turned by an angle.
Drift TurnDrift(const Drift& drift, double angle);

}  // namespace kov::pat
