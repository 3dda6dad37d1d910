// The whole-map kernels for processors with AVX2 and FMA, named by sum width, map element and score: the number of a
// ScoreSubKind, or Kind2 for the covariance.
#pragma once

#include "kernels_windowed/job.h"

namespace kov::pat {

WindowedKernel<uint16_t> WindowedKernelAvx2Sum32U16Sub4000;
WindowedKernel<uint16_t> WindowedKernelAvx2Sum32U16Sub4001;
WindowedKernel<uint16_t> WindowedKernelAvx2Sum32U16Sub4002;
WindowedKernel<uint16_t> WindowedKernelAvx2Sum32U16Sub4003;
WindowedKernel<uint16_t> WindowedKernelAvx2Sum32U16Kind2;

WindowedKernel<float> WindowedKernelAvx2Sum32F32Sub4000;
WindowedKernel<float> WindowedKernelAvx2Sum32F32Sub4001;
WindowedKernel<float> WindowedKernelAvx2Sum32F32Sub4002;
WindowedKernel<float> WindowedKernelAvx2Sum32F32Sub4003;
WindowedKernel<float> WindowedKernelAvx2Sum32F32Kind2;

WindowedKernel<uint16_t> WindowedKernelAvx2Sum64U16Sub4000;
WindowedKernel<uint16_t> WindowedKernelAvx2Sum64U16Sub4001;
WindowedKernel<uint16_t> WindowedKernelAvx2Sum64U16Sub4002;
WindowedKernel<uint16_t> WindowedKernelAvx2Sum64U16Sub4003;
WindowedKernel<uint16_t> WindowedKernelAvx2Sum64U16Kind2;

WindowedKernel<float> WindowedKernelAvx2Sum64F32Sub4000;
WindowedKernel<float> WindowedKernelAvx2Sum64F32Sub4001;
WindowedKernel<float> WindowedKernelAvx2Sum64F32Sub4002;
WindowedKernel<float> WindowedKernelAvx2Sum64F32Sub4003;
WindowedKernel<float> WindowedKernelAvx2Sum64F32Kind2;

}  // namespace kov::pat
