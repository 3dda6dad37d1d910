// Error reports. Each thread has one; a worker's goes to the thread that waits for its task.
#pragma once

#include <string>

#include "host/api/basics.h"

namespace kov {

enum class ErrorCode : int64_t {
  kNone = K_ERROR_NONE,
  kInvalidOperation = K_ERROR_INVALID_OPERATION,
  kInvalidRegion = K_ERROR_INVALID_REGION,
  kInvalidParameter = K_ERROR_INVALID_PARAMETER,
  kOperation = K_ERROR_OPERATION,
  kMemory = K_ERROR_MEMORY,
  kAllocation = K_ERROR_ALLOCATION,
  kFileAccess = K_ERROR_FILE_ACCESS,
  kThread = K_ERROR_THREAD,
};

// The title that goes with a code, unless the reporter has a better one.
constexpr const wchar_t* StandardTitle(ErrorCode code) {
  switch (code) {
    case ErrorCode::kInvalidOperation:
      return L"Invalid operation.";
    case ErrorCode::kInvalidRegion:
      return L"Invalid region error.";
    case ErrorCode::kInvalidParameter:
      return L"Invalid parameter.";
    case ErrorCode::kOperation:
      return L"Operation error.";
    case ErrorCode::kMemory:
      return L"Memory error.";
    case ErrorCode::kAllocation:
      return L"Allocation error.";
    case ErrorCode::kFileAccess:
      return L"File access error.";
    case ErrorCode::kThread:
      return L"Thread error";
    case ErrorCode::kNone:
      break;
  }
  return L"";
}

struct ErrorReport {
  ErrorCode code = ErrorCode::kNone;
  std::wstring title;
  std::wstring message;
};

// Records the error of the current call. The texts are copied; either may be null. Within a call the first error
// stands until kNone clears it or the next outermost call begins. A report made outside any call counts as a call of
// its own, so it replaces the last one.
KOV_API void HostReportError(ErrorCode code, const wchar_t* title, const wchar_t* message);

inline void HostReportError(ErrorCode code, const wchar_t* message) {
  HostReportError(code, StandardTitle(code), message);
}

inline void HostClearError() { HostReportError(ErrorCode::kNone, nullptr, nullptr); }

// This thread's report.
KOV_API const ErrorReport& HostLastError();

enum class AppFlag : int64_t {
  kErrorCode = 2,      // of this thread's current or last call; 0 if none
  kStopRequested = 8,  // non-zero when running work should stop: AppItem::kStopRequested
};

KOV_API int64_t HostAppFlagInquire(AppFlag flag);

inline bool ErrorIsPending() { return HostAppFlagInquire(AppFlag::kErrorCode) != 0; }

}  // namespace kov
