// Models on their way through memory streams.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "api/stream/model_stream.h"
#include "support/api_fixture.h"

namespace kov::test {

using Bytes = std::vector<uint8_t>;

inline int64_t StreamSizeOf(KovId model) {
  int64_t size = 0;
  KpatStreamW(nullptr, K_NULL, K_INQUIRE_SIZE_BYTE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &model, &size);
  return size;
}

inline Bytes SaveToBytes(KovId model) {
  constexpr uint8_t kNeverWritten = 0xEE;
  Bytes bytes(StreamSizeOf(model), kNeverWritten);
  KpatStreamW(bytes.data(), K_NULL, K_STREAM_SAVE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &model, nullptr);
  return bytes;
}

// Restores as from a file of these bytes: unlike a memory stream, the reader knows where they end.
inline Model RestoreFromBytes(std::span<const uint8_t> bytes) {
  const DirectCallScope call;
  pat::ByteReader in(bytes.data(), std::ssize(bytes));
  KovId model = K_NULL;
  pat::ReadModel(in, pat::ReadInto::kNewModel, K_HOST_SYSTEM, model);
  return Model(model);
}

inline ::testing::AssertionResult FileWasRefused() {
  return CallFailedWith(K_ERROR_FILE_ACCESS, "File does not contain valid model.");
}

}  // namespace kov::test
