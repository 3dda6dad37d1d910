// The life of a thread's error: cleared as an outermost call begins, announced to the application as it ends.
#pragma once

#include "host/api/errors.h"

namespace kov::host {

void BeginCall();
void EndCall();

void SetErrorCallback(KovErrorCallback callback, void* userData);

// This thread's error in UTF-8; valid until it is asked for with another error.
const char* ErrorText();

}  // namespace kov::host
