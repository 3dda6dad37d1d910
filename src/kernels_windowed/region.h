// Which positions are scored, and by which worker.
#pragma once

#include <cstdint>

#include "kernels/task_context.h"
#include "kernels/views.h"

namespace kov::pat {

struct ScoredRegion {
  int64_t columns;
  int64_t rows;
};

// The top-left part of a result at which the model lies inside the image. Both sizes are 0 if there is none.
ScoredRegion ScoredRegionOf(int64_t resultWidth, int64_t resultHeight, const ImageView& image, const ImageView& model);

// The multiplications that a region takes: what the host's thresholds measure.
double WorkOf(const ScoredRegion& region, const ImageView& model);

// The rows of one worker of a whole-map kernel: the first workers take one of the spare rows each. Out of line, so
// that the files of an instruction set can call it.
Share KernelShare(int64_t rows, int64_t workers, int64_t worker);

// The rows of one worker of a row runner. At step 1 the last worker takes all spare rows; at step 2 every worker but
// the last takes an even number.
Share RowRunnerShare(int64_t rows, int64_t step, int64_t workers, int64_t worker);

}  // namespace kov::pat
