// Which angle settings a search can work with. Within these limits it visits a bounded number of angles.
#pragma once

#include <cstdint>

#include "engine/objects/parameter_block.h"

namespace kov::pat {

// Whether the value is finite and one that this K_ANGLE_ setting may hold. Settings on which no search depends, and
// unknown codes, may hold any finite value.
bool IsSoundAngleSetting(int64_t setting, double value);

// The value that a model keeps when it is given this one: a start angle is brought into [0, 360), and made a whole
// number of degrees if it is all but that.
double TidyAngleSetting(int64_t setting, double value);

// Whether all settings of a model are sound, the step and the accuracy worked out from its pattern too.
bool AreAngleSettingsSound(const ParameterBlock& settings);

// The same, but unsound settings are reported as an invalid parameter.
[[nodiscard]] bool CheckAngleSettings(const ParameterBlock& settings);

}  // namespace kov::pat
