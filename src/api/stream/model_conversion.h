// Between a stored model and a living one.
#pragma once

#include "api/stream/stored_model.h"
#include "engine/objects/exported_calls.h"
#include "engine/objects/pat_object.h"

namespace kov::pat {

// Changes nothing in the model.
StoredModel ToStoredModel(const PatObject& model);

// Registers a new model from one that ReadStoredModel gave, as ready to search as it was when it was saved. After a
// failure there is one report, and the holder is empty.
PatObjectHolder ToModelObject(KovId system, const StoredModel& stored);

}  // namespace kov::pat
