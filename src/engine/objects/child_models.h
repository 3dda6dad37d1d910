// Keeps the children of a model, the turned copies in its AngleList, in step with it.
#pragma once

#include <cstdint>

#include "engine/objects/pat_object.h"

namespace kov::pat {

// A copy of the model with its present settings, turned by `angle`, that reports the same reference point. The parent
// is only read. Empty after a report.
PatObjectHolder AllocChildModel(const PatObject& parent, double angle);

// Each calls the export of that setting on every child.
void PropagatePosition(const PatObject& parent, const PixelRect& window);
void PropagateAccuracy(const PatObject& parent, int64_t accuracy);
void PropagateNumber(const PatObject& parent, int64_t number);
void PropagateSpeed(const PatObject& parent, int64_t speed);
void PropagateCertainty(const PatObject& parent, double score);
void PropagateAcceptance(const PatObject& parent, double score);
void PropagateSearchParameter(const PatObject& parent, int64_t parameter, double value);

// Gives every child the reference point that the parent has now, turned by the child's angle.
void PropagateCenter(const PatObject& parent);

// Makes every child anew, after the parent's don't-care pixels changed. One that cannot be made is reported and
// dropped, which leaves the list stale.
void PropagateDontCare(PatObject& parent);

// Give the children one of the three acceptances of the parent's parameter block: its own, the one scaled for the
// coarse angle steps, or the one scaled for the refinement of the angle.
inline void ApplyAcceptanceToChildren(const PatObject& parent) {
  PropagateAcceptance(parent, parent.parameters.acceptance);
}
inline void ApplyScaledAcceptance1ToChildren(const PatObject& parent) {
  PropagateAcceptance(parent, parent.parameters.coarseAcceptance);
}
inline void ApplyScaledAcceptance2ToChildren(const PatObject& parent) {
  PropagateAcceptance(parent, parent.parameters.fineAcceptance);
}

}  // namespace kov::pat
