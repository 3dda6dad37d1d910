// What a dispatcher hands to the whole-map kernels.
#pragma once

#include <cstdint>

#include "kernels_windowed/request.h"

namespace kov::pat {

inline constexpr int64_t kLinesPerWorker = 4;

// Shared by all workers of one run, which only read it. The kernels ignore the mask, the kind and the sub-kind.
template <ScoreElement Element>
struct WindowedCorrelationJob : WindowedRequest<Element> {
  void* lineBuffer;     // scratch: kLinesPerWorker lines for each worker, in elements of the kernel's sum type
  int64_t lineLength;   // in elements; not less than the image's width
  int64_t workerCount;  // at least 1
};

// A whole-map kernel scores one worker's share of the rows. It reads only pixels that lie in its windows and writes
// only its own rows and lines. It rounds to nearest whatever the thread's mode, and leaves the invalid-operation and
// divide-by-zero flags clear. Kernels with 32-bit sums are exact for models of up to kMaxPixelsFor32BitSums pixels.
template <ScoreElement Element>
using WindowedKernel = void(const WindowedCorrelationJob<Element>& job, int64_t worker);

}  // namespace kov::pat
