#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace kov::pat {

// How the host knows an export.
struct Operation {
  const wchar_t* name = L"";
  uint32_t opcode = 0;  // its low byte is the slot in the dispatch table
  UnpackFunction twin = nullptr;
};

// The members that an operation may have besides kOperation, Params and Run (see invoke.h). Each operation lists those
// that it has in `kOptional`, and the frame does not compile one whose list and members differ: a misspelt name is
// then an error, not a check that never runs.
enum class OptionalMember : uint8_t { kNone = 0, kCheck = 1, kCheckSafety = 2, kAdjust = 4, kReturns = 8 };

constexpr OptionalMember operator|(OptionalMember left, OptionalMember right) {
  return static_cast<OptionalMember>(static_cast<uint8_t>(left) | static_cast<uint8_t>(right));
}

constexpr bool IsListed(OptionalMember list, OptionalMember member) {
  return (static_cast<uint8_t>(list) & static_cast<uint8_t>(member)) != 0;
}

}  // namespace kov::pat
