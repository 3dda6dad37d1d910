// The search of a classic model over a range of angles.
//
// One find takes this road, through the files of these names:
//
//   angle_preparation  beforehand: a turned copy of the model, a child, for each angle of the coarse steps
//   coarse_steps       each child is searched in the target, and what they find is merged into one list
//   angle_refinement   with an angle accuracy: each candidate is probed to either side, in ever smaller steps
//   prober             one probe: the target round the candidate is turned upright and searched with the model itself
//   angle_search       the list is sorted, mapped to the image and rid of weak and double occurrences
#pragma once

#include "engine/objects/pat_object.h"
#include "engine/search/region_mapping.h"

namespace kov::pat {

// Replaces the result's angleResults by as many occurrences as the result has entries, best first, and turns the
// result's angle mode on. The target has one 8-bit band. The model need not be preprocessed, but then its children are
// made anew in every find. No setting of model or result changes.
//
// `resultMapping` and `positionCheck` are those of FindOptions, and may be null. Failures are reported; what was found
// in spite of them stays in the result.
void FindWithAngleSearch(KovId target, const PatObject& model, PatObject& result, const RegionMapping* resultMapping,
                         const RegionMapping* positionCheck);

}  // namespace kov::pat
