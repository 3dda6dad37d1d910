// How a service refuses: its steps throw, and the service's frame turns that into an error report.
#pragma once

#include <new>
#include <stdexcept>

#include "host/api/errors.h"

namespace kov::host {

struct Refusal {
  ErrorCode code;
  const wchar_t* message;
};

inline void Require(bool condition, const wchar_t* message, ErrorCode code = ErrorCode::kInvalidParameter) {
  if (!condition) [[unlikely]]
    throw Refusal{code, message};
}

[[noreturn]] inline void RefuseUnknownItem() { throw Refusal{ErrorCode::kInvalidParameter, L"Unsupported item."}; }

// Runs the body of a service. If it refuses or runs out of memory, reports that and returns zero.
template <typename Body>
auto Serve(Body body) noexcept -> decltype(body()) {
  constexpr const wchar_t* kOutOfMemory = L"The host has not enough memory.";
  try {
    return body();
  } catch (const Refusal& refusal) {
    HostReportError(refusal.code, refusal.message);
  } catch (const std::bad_alloc&) {
    HostReportError(ErrorCode::kMemory, kOutOfMemory);
  } catch (const std::length_error&) {
    HostReportError(ErrorCode::kMemory, kOutOfMemory);
  }
  return decltype(body())();
}

}  // namespace kov::host
