// Which single-position kernel a row runner calls.
#pragma once

#include <cstdint>

#include "kernels/single_position_sums.h"
#include "kernels_windowed/chooser.h"
#include "kernels_windowed/request.h"

namespace kov::pat {

struct ModelSampling {
  bool masked;
  int64_t step;  // 1 or 2
};

struct PositionKernelChoice {
  SinglePositionSumsFn kernel;
  double threshold;  // the work from which rows are split
  WindowedStatus statusOnCaller;
};

// Takes the widest allowed instruction set whose vectors the model's rows can fill.
PositionKernelChoice ChoosePositionKernel(const ImageView& model, ScoreKind kind, ModelSampling sampling,
                                          WindowedPaths paths);

}  // namespace kov::pat
