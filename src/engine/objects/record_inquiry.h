// Reads settings and properties from the engine's records.
#pragma once

#include <cstdint>

#include "engine/model/registry.h"
#include "kernels/status.h"

namespace kov::pat {

// Answers a K_INQUIRE_ or K_PARAM_ code as the record holds it: kNotSet for what is left to the library, and 0 for
// "every". Fails, leaving `answer`, with kNoSuchHandle, or with kInvalidParameter for a code that the record lacks.
Status InquireObject(EngineHandle handle, int64_t code, double& answer);

}  // namespace kov::pat
