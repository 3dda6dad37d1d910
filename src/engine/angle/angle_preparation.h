// What preprocessing adds to a classic model whose angle search is on. Nothing here undoes the preprocessing, and
// failures are reported.
#pragma once

#include "engine/objects/pat_object.h"

namespace kov::pat {

// The three steps below, the first only where a setting asks for it. Unsound settings are reported, and change nothing.
void PrepareAngleSearchData(PatObject& model);

// Each of these takes a registered model with sound angle settings (angle_settings.h).

// Works out the step for K_STEP_FROM_PATTERN, and the accuracy for K_ANGLE_ACCURACY_SCORE, from how fast the pattern's
// score against itself falls as it turns.
void ComputeAutoAngleStep(PatObject& model);

// Replaces the children by one for each angle of the coarse steps. On failure those made so far stay, in a stale list.
bool BuildRotatedChildren(PatObject& model);

// Lowers the children's acceptances by as much as the pattern loses against itself when it is a step off.
void ComputeAngleAcceptanceFactors(PatObject& model);

// Derives the children's acceptances from the model's own, with the factors as they are.
void UpdateAngleAcceptances(PatObject& model);

}  // namespace kov::pat
