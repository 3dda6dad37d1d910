// The row runners score one position at a time. They are slow, but serve masks, step 2 and mean differences too.
#pragma once

#include <cstdint>

#include "kernels/single_position_sums.h"
#include "kernels_windowed/region.h"
#include "kernels_windowed/request.h"

namespace kov::pat {

// Shared by all workers of one run, which only read it. The kind and the sub-kind must be known ones.
template <ScoreElement Element>
struct RowRunnerJob : WindowedRequest<Element> {
  int64_t step;
  ScoredRegion region;
  SinglePositionSumsFn kernel;  // the one for the job's kind, mask and step
  int64_t workerCount;
};

// Score one worker's share of the rows. A 16-bit element gets the low bits of the truncated score; 0 for a NaN, or for
// a score that no 32-bit integer holds. The caller masks the invalid-operation and divide-by-zero exceptions and
// rounds to nearest, as a whole-map kernel does for itself.
void RunScoreRowsU16(const RowRunnerJob<uint16_t>& job, int64_t worker);
void RunScoreRowsFloat(const RowRunnerJob<float>& job, int64_t worker);

}  // namespace kov::pat
