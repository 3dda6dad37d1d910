/*
 * Translates engine statuses and failed allocations into host errors, where kOk passes silently
 * and a status without a wording of its own is reported by number. Running out of memory takes the
 * route that replaces the pending error; the other statuses are reported without clearing it
 * first.
 */
#include "engine/objects/error_reports.h"

#include <string>

namespace kov::pat {

void ReportEngineError(Status status) {
  switch (status) {
    case Status::kOk:
      return;
    case Status::kBadModelFile:
      return HostReportError(ErrorCode::kFileAccess, L"File does not contain valid model.");
    case Status::kNoMemory:
      return ReportNoWorkBuffer();
    case Status::kInvalidParameter:
      return HostReportError(ErrorCode::kInvalidParameter, L"Invalid parameter specified.");
    default:
      const std::wstring number = std::to_wstring(static_cast<int64_t>(status));
      return HostReportError(ErrorCode::kOperation, (L"Low-level pattern matching error (" + number + L")").c_str());
  }
}

void ReportInsteadOfPending(ErrorCode code, const wchar_t* message) {
  // Cleared first: the other way round, the clearing would wipe out the new report.
  HostClearError();
  HostReportError(code, message);
}

void ReportNoWorkBuffer() { ReportInsteadOfPending(ErrorCode::kMemory, L"Cannot allocate work buffer"); }

void ReportNoTemporaryBuffer() {
  ReportInsteadOfPending(ErrorCode::kMemory, L"Cannot allocate temporary buffer in memory.");
}

void ReportNotEnoughMemory() { ReportInsteadOfPending(ErrorCode::kMemory, L"Not enough memory to allocate buffer."); }

}  // namespace kov::pat
