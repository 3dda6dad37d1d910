// kov.h: errors and settings.
#include "host/application/application_call.h"
#include "host/host_api.h"
#include "host/runtime/call_errors.h"

using namespace kov;
using namespace kov::host;

namespace {

// Turns a cap into the mask of features that stay allowed: none for plain code, kAllFeatures for
// AVX2. K_DEFAULT shares the AVX2 case and so lifts an earlier cap. An unknown value throws before
// HostOverride is reached, which leaves the old mask in place.
int64_t FeaturesUpTo(int64_t instructionSet) {
  switch (instructionSet) {
    case K_INSTRUCTIONS_PLAIN:
      return 0;
    case K_INSTRUCTIONS_SSE41:
      return kFeatureSse;
    case K_INSTRUCTIONS_AVX2:
    case K_DEFAULT:
      return kAllFeatures;
    default:
      throw Refusal{ErrorCode::kInvalidParameter, L"Unknown instruction set."};
  }
}

}  // namespace

int64_t KovErrorCode() { return HostAppFlagInquire(AppFlag::kErrorCode); }

const char* KovErrorMessage() { return ErrorText(); }

void KovSetErrorCallback(KovErrorCallback callback, void* userData) {
  ApplicationCall([&] { SetErrorCallback(callback, userData); });
}

void KovSetArgumentChecking(int64_t state) {
  // IsOn reduces the state to two cases, so the override only receives K_ON or K_OFF.
  ApplicationCall([&] { HostOverride(Override::kArgumentChecking, IsOn(state) ? K_ON : K_OFF); });
}

void KovSetWorkerCount(int64_t count) {
  ApplicationCall([&] {
    // K_DEFAULT is accepted besides the range and handed on unchanged, not replaced by a count
    // here.
    Require(count == K_DEFAULT || (count >= 1 && count <= K_MAX_WORKERS),
            L"The worker count must be from 1 to K_MAX_WORKERS.");
    HostOverride(Override::kWorkerCount, count);
  });
}

int64_t KovWorkerCount() { return ApplicationCall(HostMpProcessorCount); }

void KovSetInstructionSetCap(int64_t instructionSet) {
  ApplicationCall([&] { HostOverride(Override::kFeatureMask, FeaturesUpTo(instructionSet)); });
}
