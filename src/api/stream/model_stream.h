// Saving a model to memory or a file, and reading it back. Failures are reported. All return the number of bytes
// that the model takes in the stream, or 0 after a failure. A null file name names no file.
#pragma once

#include <cstdint>

#include "api/stream/byte_stream.h"
#include "kov/kpat.h"

namespace kov::pat {

// A null block only counts.
int64_t WriteModel(void* block, KovId model);
// The file is replaced whole or not at all.
int64_t WriteModelFile(const wchar_t* fileName, KovId model);

enum class ReadInto {
  kNewModel,       // of the system given; `model` receives its id, or K_NULL
  kExistingModel,  // `model` keeps its id and its system, and after a failure everything else too
};

int64_t ReadModel(ByteReader& in, ReadInto destination, KovId system, KovId& model);
int64_t ReadModelFile(const wchar_t* fileName, ReadInto destination, KovId system, KovId& model);

}  // namespace kov::pat
