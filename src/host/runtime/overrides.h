// The host's own view of what HostOverride and HostFailAllocation set.
#pragma once

#include "host/api/diagnostics.h"

namespace kov::host {

int64_t OverrideValue(Override what);

// Counts one allocation; true if it is the one that has to fail.
bool AllocationMustFail();

}  // namespace kov::host
