#pragma once

#include <cstdint>

namespace kov::pat {

// The outcome of an operation on an overscan model. Error messages show the number.
enum class OverscanStatus : int64_t {
  kOk = 0,
  kNoResources = 1,
  kCalibrationMissed = 4,  // the model does not find itself when it is turned a little
  kNoRoomForFixedMargin = 64,
  kNoInternalResult = 128,
  kValueOutOfRange = 256,
  kStepOutOfRange = 512,
  kTooCloseToBorder = 1024,
};

constexpr bool Failed(OverscanStatus status) { return status != OverscanStatus::kOk; }

}  // namespace kov::pat
