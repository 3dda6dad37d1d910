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

// The host's work thresholds from which a row runner splits its rows, read afresh at every call: one for each kernel
// family and score kind, and for AVX2 also for each step.
double ReadThresholdPositionSumsAvx2();
double ReadThresholdPositionSumsAvx2Step2();
double ReadThresholdPositionDiffAvx2();
double ReadThresholdPositionDiffAvx2Step2();
double ReadThresholdPositionSumsSse2();
double ReadThresholdPositionDiffSse2();
double ReadThresholdPositionSumsC();
double ReadThresholdPositionDiffC();
// The byte that the group of position thresholds answers with, 0xFF; nothing reads it.
uint8_t PositionThresholdsByte();

// Takes the widest allowed instruction set whose vectors the model's rows can fill.
PositionKernelChoice ChoosePositionKernel(const ImageView& model, ScoreKind kind, ModelSampling sampling,
                                          WindowedPaths paths);

}  // namespace kov::pat
