// The angles that an angle search visits. All are in degrees.
#pragma once

#include <vector>

#include "engine/objects/parameter_block.h"

namespace kov::pat {

// Angles that differ by less than this count as the same.
inline constexpr double kSameAngleTolerance = 0.001;

// Each round of the refinement looks this share of the step before it to either side.
inline constexpr double kStepShrink = 1.0 / 3;

// The angles of the coarse steps for sound settings, not wrapped: the start, then by turns one step further below and
// above it, going on at one side when the other is used up. A range that is no whole number of steps is rounded up.
std::vector<double> CoarseAngles(const ParameterBlock& settings);

// The same direction within [0, 360). It counts in turns, so an angle that is already there may change in its last
// digits.
double WrapAngle(double angle);

// Whether a wrapped angle is all but 0.
bool IsUpright(double wrappedAngle);

enum class ProbeSide { kPlus, kMinus };

// The wrapped angle one step to that side; exactly 0 if it is upright.
double ProbeAngle(ProbeSide side, double angle, double step);

}  // namespace kov::pat
