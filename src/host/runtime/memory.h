#pragma once

#include "host/api/memory.h"

namespace kov::host {

// As HostMemory, but all zero. The pages of a large block are not touched until they are used.
void* ZeroedMemory(int64_t size);

}  // namespace kov::host
