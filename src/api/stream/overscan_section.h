// The section that an overscan model adds to a stream: its settings and its pixels with their margin. Its sub-models
// are never stored.
#pragma once

#include <cstdint>
#include <optional>

#include "api/stream/byte_stream.h"
#include "api/stream/stored_model.h"
#include "engine/overscan/overscan_model.h"

namespace kov::pat {

// The model must have its pixels.
StoredOverscan ToStoredOverscan(const OverscanModel& model);

void SaveOverscanModel(ByteWriter& out, const StoredOverscan& overscan);
// Nothing for a section that is cut short or unsound.
std::optional<StoredOverscan> RestoreOverscanModel(ByteReader& in);

// ---- A snapshot in memory, in whole 8-byte words: a block of fixed size with the record, then the pixels ----

// 0 for a model without pixels.
int64_t MemorySizeWords(const OverscanModel& model);

enum class SnapshotStatus { kOk = 0, kNoDestination = 1, kNoPixels = 2 };

// `words`, unless null, receives MemorySizeWords whenever there is a destination.
SnapshotStatus SaveToMemory(const OverscanModel& model, void* destination, int64_t* words);

}  // namespace kov::pat
