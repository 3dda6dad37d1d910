#pragma once

#include <cstdint>

namespace kov::pat {

// The outcome of an operation of the kernels or the engine. An operation that takes a Status& does nothing when it
// already holds a failure, and otherwise writes its first failure into it.
enum class Status : int64_t {
  kOk = 0,
  kNoSuchHandle = 1000,
  kBadModelFile = 1001,
  kResultWithoutSearch = 1051,
  kNoMemory = 1150,
  kInvalidParameter = 1204,
  kEmptySize = 1206,
};

constexpr bool Failed(Status status) { return status != Status::kOk; }

}  // namespace kov::pat
