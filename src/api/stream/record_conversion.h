// Between a stored record and the engine's.
#pragma once

#include "api/stream/stored_model.h"
#include "engine/model/model_record.h"

namespace kov::pat {

StoredRecord ToStoredRecord(const ModelRecord& model);

// Registers a new record from one that has been validated. Settings that a restored model does not take over have
// their defaults. kNoEngineHandle, without a report of its own, when the host has no memory.
EngineHandle ToEngineRecord(const StoredRecord& stored);

}  // namespace kov::pat
