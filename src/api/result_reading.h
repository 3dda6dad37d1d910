// A result's values in the units that the application wants.
#pragma once

#include <cstdint>

#include "engine/objects/pat_object.h"

namespace kov::pat {

// Writes the values of a K_RESULT_ type, with positions in the K_UNITS_ given. Without the calibration that world
// units need, that is reported and the positions stay in pixels.
void GetResultCore(const PatObject& result, int64_t type, int64_t units, double* values);

inline constexpr int64_t kUnknownCount = -1;

// The same in the result's own units. Returns `count`, or the number of occurrences for kUnknownCount.
int64_t GetResultWithCount(const PatObject& result, int64_t type, double* values, int64_t count);

}  // namespace kov::pat
