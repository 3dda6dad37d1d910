// All that a module sees of the host runtime.
//
// Every service may be called from any thread, workers included. None throws, except that HostCallExecute and
// HostMpTaskWait pass on what the module's own code threw. A service that is given a dead id, an id of the wrong kind
// or an impossible size reports an error, changes nothing and returns 0, null or false, unless it says otherwise.
#pragma once

#include "host/api/basics.h"
#include "host/api/buffers.h"
#include "host/api/calibration.h"
#include "host/api/calls.h"
#include "host/api/diagnostics.h"
#include "host/api/display.h"
#include "host/api/errors.h"
#include "host/api/files.h"
#include "host/api/graphics.h"
#include "host/api/image_processing.h"
#include "host/api/memory.h"
#include "host/api/numbers.h"
#include "host/api/objects.h"
#include "host/api/processor.h"
#include "host/api/settings.h"
#include "host/api/utf8.h"
#include "host/api/workers.h"
