// The whole-map kernels for processors with SSE4.1, named by sum width, map element and score: the number of a
// ScoreSubKind, or Kind2 for the covariance.
#pragma once

#include "kernels_windowed/job.h"

namespace kov::pat {

WindowedKernel<uint16_t> WindowedKernelSse41Sum32U16Sub4000;
WindowedKernel<uint16_t> WindowedKernelSse41Sum32U16Sub4001;
WindowedKernel<uint16_t> WindowedKernelSse41Sum32U16Sub4002;
WindowedKernel<uint16_t> WindowedKernelSse41Sum32U16Sub4003;
WindowedKernel<uint16_t> WindowedKernelSse41Sum32U16Kind2;

WindowedKernel<float> WindowedKernelSse41Sum32F32Sub4000;
WindowedKernel<float> WindowedKernelSse41Sum32F32Sub4001;
WindowedKernel<float> WindowedKernelSse41Sum32F32Sub4002;
WindowedKernel<float> WindowedKernelSse41Sum32F32Sub4003;
WindowedKernel<float> WindowedKernelSse41Sum32F32Kind2;

WindowedKernel<uint16_t> WindowedKernelSse41Sum64U16Sub4000;
WindowedKernel<uint16_t> WindowedKernelSse41Sum64U16Sub4001;
WindowedKernel<uint16_t> WindowedKernelSse41Sum64U16Sub4002;
WindowedKernel<uint16_t> WindowedKernelSse41Sum64U16Sub4003;
WindowedKernel<uint16_t> WindowedKernelSse41Sum64U16Kind2;

WindowedKernel<float> WindowedKernelSse41Sum64F32Sub4000;
WindowedKernel<float> WindowedKernelSse41Sum64F32Sub4001;
WindowedKernel<float> WindowedKernelSse41Sum64F32Sub4002;
WindowedKernel<float> WindowedKernelSse41Sum64F32Sub4003;
WindowedKernel<float> WindowedKernelSse41Sum64F32Kind2;

}  // namespace kov::pat
