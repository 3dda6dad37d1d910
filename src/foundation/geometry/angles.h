// Bringing angles into a single turn.
#pragma once

#include <cmath>
#include <numbers>

namespace kov::pat {

inline constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
inline constexpr double kDegreesPerTurn = 360;
inline constexpr double kRadiansPerTurn = 2 * std::numbers::pi;

// The same direction within [-180, 180]. Half a turn keeps its sign; infinity and NaN pass through.
inline double WrapAngle180(double degrees) {
  if (!std::isfinite(degrees)) return degrees;
  const double withinTurn = std::fmod(degrees, kDegreesPerTurn);
  if (withinTurn > kDegreesPerTurn / 2) return withinTurn - kDegreesPerTurn;
  if (withinTurn < -kDegreesPerTurn / 2) return withinTurn + kDegreesPerTurn;
  return withinTurn;
}

// The same direction within [0, 360).
inline double NormalizeAngle360(double degrees) {
  const double withinTurn = std::fmod(degrees, kDegreesPerTurn);
  const double positive = withinTurn <= 0 ? withinTurn + kDegreesPerTurn : withinTurn;
  return positive == kDegreesPerTurn ? 0 : positive;  // also where a tiny negative angle was rounded up to a turn
}

}  // namespace kov::pat
