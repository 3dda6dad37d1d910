// What the host remembers for each thread.
#pragma once

#include <string>

#include "host/api/errors.h"

namespace kov::host {

struct ThreadState {
  int callDepth = 0;
  int parallelDepth = 0;
  bool insideErrorCallback = false;
  bool switchedErrorPrintingOff = false;
  int64_t observesInnerCalls = K_ON;
  ErrorReport error;
  std::string errorText;  // what KovErrorMessage last returned
};

// Stays usable while the thread or the process ends, when an application's destructors may still free objects.
ThreadState& ThisThread();

}  // namespace kov::host
