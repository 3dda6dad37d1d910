// Arithmetic on which the host and its modules must agree.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numbers>

namespace kov {

// What a conversion to an integer gives for a value that does not fit.
enum class Overflow {
  kLowest,    // the type's lowest value, for NaN too, as the processor's own conversion does
  kSaturate,  // the nearer limit; NaN gives 0
};

// The one way in which a double becomes an integer: towards zero, and defined for every input.
template <std::signed_integral Int = int64_t>
constexpr Int Truncate(double value, Overflow overflow = Overflow::kLowest) {
  constexpr Int kMin = std::numeric_limits<Int>::min();
  constexpr double kLimit = -static_cast<double>(kMin);
  if (value >= -kLimit && value < kLimit) return static_cast<Int>(value);
  if (overflow == Overflow::kLowest || value < 0) return kMin;
  return value > 0 ? std::numeric_limits<Int>::max() : Int{0};
}

// The least multiple of a positive step that is not below a non-negative value.
constexpr int64_t RoundUp(int64_t value, int64_t step) { return (value + step - 1) / step * step; }

inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;

struct SineCosine {
  double sine;
  double cosine;
};

// Exact at multiples of 90 degrees.
inline SineCosine SineCosineOfDegrees(double degrees) {
  const double withinTurn = std::fmod(degrees, 360.0);
  if (withinTurn == 0) return {0, 1};
  if (withinTurn == 90 || withinTurn == -270) return {1, 0};
  if (withinTurn == 180 || withinTurn == -180) return {0, -1};
  if (withinTurn == 270 || withinTurn == -90) return {-1, 0};
  return {std::sin(withinTurn * kRadiansPerDegree), std::cos(withinTurn * kRadiansPerDegree)};
}

}  // namespace kov
