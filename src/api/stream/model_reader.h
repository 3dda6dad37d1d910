#pragma once

#include <optional>

#include "api/stream/byte_stream.h"
#include "api/stream/stored_model.h"

namespace kov::pat {

// Reads a model of any generation, and gives it as the present one would hold it. What it gives has passed the checks
// of validation.h and is safe to build; for anything else it gives nothing. It reports nothing, and allocates in
// proportion to the bytes that the stream really has.
std::optional<StoredModel> ReadStoredModel(ByteReader& in);

}  // namespace kov::pat
