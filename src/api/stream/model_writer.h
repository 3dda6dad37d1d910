#pragma once

#include "api/stream/byte_stream.h"
#include "api/stream/stored_model.h"

namespace kov::pat {

// Whether 16 bits hold the model's place, its size and both of its search windows.
bool FitsShortFormat(const StoredHeader& header);

void WriteStoredModel(ByteWriter& out, const StoredModel& model);

}  // namespace kov::pat
