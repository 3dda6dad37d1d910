// The way into the windowed correlation: picks the fastest path that can serve a request.
#pragma once

#include <cstdint>

#include "kernels_windowed/request.h"

namespace kov::pat {

// The instruction sets that a windowed correlation may use; the caller must know that the processor has them. These
// bits are neither ProcessingPathFlags nor the host's feature word.
enum class WindowedPaths : uint64_t { kPlain = 0, kSse2 = 0x4 | 0x8, kSse41 = 0x40, kAvx2 = 0x200 };

constexpr WindowedPaths operator|(WindowedPaths a, WindowedPaths b) {
  return static_cast<WindowedPaths>(static_cast<uint64_t>(a) | static_cast<uint64_t>(b));
}

constexpr bool Allows(WindowedPaths paths, WindowedPaths path) {
  return (static_cast<uint64_t>(paths) & static_cast<uint64_t>(path)) != 0;
}

// Fill the request's result. `step` samples the model: 1 takes every pixel, 2 those of even row and column; every
// position is scored either way. An unknown kind, sub-kind or step gives kNotRun.
//
// Larger unmasked requests at step 1 go to a dispatcher (dispatchers.h), all others to a row runner (row_runner.h).
// The first rounds 16-bit scores and the second truncates them, so they can differ by 1. Both compute as on a thread
// that rounds to nearest, raise no invalid-operation or divide-by-zero exception, and leave the caller's rounding mode
// and exception masks as they were.
WindowedStatus ComputeWindowedCorrelationU16(const WindowedRequest<uint16_t>& request, int64_t step,
                                             WindowedPaths paths);
WindowedStatus ComputeWindowedCorrelationFloat(const WindowedRequest<float>& request, int64_t step,
                                               WindowedPaths paths);

}  // namespace kov::pat
