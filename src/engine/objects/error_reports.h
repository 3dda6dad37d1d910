// How the module's failures reach the host.
#pragma once

#include "host/host_api.h"
#include "kernels/status.h"

namespace kov::pat {

// The one translation of engine statuses into error reports. kOk reports nothing.
void ReportEngineError(Status status);

// Reports in place of the pending error, such as the host's own account of an allocation that failed.
void ReportInsteadOfPending(ErrorCode code, const wchar_t* message);

// Three wordings of ErrorCode::kMemory. Each replaces the pending error.
void ReportNoWorkBuffer();       // "Cannot allocate work buffer"
void ReportNoTemporaryBuffer();  // "Cannot allocate temporary buffer in memory."
void ReportNotEnoughMemory();    // "Not enough memory to allocate buffer."

}  // namespace kov::pat
