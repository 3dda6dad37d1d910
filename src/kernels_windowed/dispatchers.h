// The dispatchers compute a whole map of normalized scores or covariances with the kernels of one instruction set,
// whose folder defines them. The caller must know that the processor has that set. A mask has no effect.
//
// A scale of kUseDefaultScale or NaN stands for kDefaultScale. Normalized 16-bit scores are rounded to nearest and
// saturated; a NaN, or a score that no 32-bit integer holds, is stored as -32768. A 16-bit covariance keeps only its
// low 16 bits, which the AVX2 kernels then limit to 32767.
//
// The Sum32 dispatchers are for models of up to 66051 pixels and split the rows over the host's workers from a
// threshold of work on. The Sum64 dispatchers are for models below 2^47 pixels and always try to split.
#pragma once

#include <cstdint>

#include "kernels_windowed/request.h"

namespace kov::pat {

template <ScoreElement Element>
using WindowedDispatcher = WindowedStatus(const WindowedRequest<Element>& request);

WindowedDispatcher<uint16_t> WindowedCorrelationAvx2Sum32U16;
WindowedDispatcher<uint16_t> WindowedCorrelationAvx2Sum64U16;
WindowedDispatcher<float> WindowedCorrelationAvx2Sum32F32;
WindowedDispatcher<float> WindowedCorrelationAvx2Sum64F32;
double ReadThresholdWindowedAvx2();

WindowedDispatcher<uint16_t> WindowedCorrelationSse41Sum32U16;
WindowedDispatcher<uint16_t> WindowedCorrelationSse41Sum64U16;
WindowedDispatcher<float> WindowedCorrelationSse41Sum32F32;
WindowedDispatcher<float> WindowedCorrelationSse41Sum64F32;
double ReadThresholdWindowedSse41();

}  // namespace kov::pat
