/*
 * Connects the AVX2 kernels with the entry points that take a whole request. Four constant tables,
 * one for each pairing of sum width and map element, name a kernel for each score. An entry point
 * passes its table and the request to the shared Dispatch and returns the status that comes back.
 */
#include "kernels_windowed/dispatchers.h"

#include "host/host_api.h"
#include "kernels_windowed/dispatch.h"
#include "kernels_windowed_avx2/kernels.h"

namespace kov::pat {
namespace {

using U16Request = WindowedRequest<uint16_t>;
using F32Request = WindowedRequest<float>;

// The type of a kernel carries the map element but not the sum width, so a Sum64 kernel put here
// by mistake would still compile.
constexpr KernelTable<uint32_t, uint16_t> kSum32U16{
    .coefficient = WindowedKernelAvx2Sum32U16Sub4000,
    .squared = WindowedKernelAvx2Sum32U16Sub4001,
    .positiveCoefficient = WindowedKernelAvx2Sum32U16Sub4002,
    .positiveSquared = WindowedKernelAvx2Sum32U16Sub4003,
    .covariance = WindowedKernelAvx2Sum32U16Kind2,
    .statusOnCaller = WindowedStatus::kAvx2,
    .readThreshold = ReadThresholdWindowedAvx2,
};

constexpr KernelTable<uint32_t, float> kSum32F32{
    .coefficient = WindowedKernelAvx2Sum32F32Sub4000,
    .squared = WindowedKernelAvx2Sum32F32Sub4001,
    .positiveCoefficient = WindowedKernelAvx2Sum32F32Sub4002,
    .positiveSquared = WindowedKernelAvx2Sum32F32Sub4003,
    .covariance = WindowedKernelAvx2Sum32F32Kind2,
    .statusOnCaller = WindowedStatus::kAvx2,
    .readThreshold = ReadThresholdWindowedAvx2,
};

// A null readThreshold marks the 64-bit tables as having no threshold to read, so the pointer must
// be tested before it is called.
constexpr KernelTable<uint64_t, uint16_t> kSum64U16{
    .coefficient = WindowedKernelAvx2Sum64U16Sub4000,
    .squared = WindowedKernelAvx2Sum64U16Sub4001,
    .positiveCoefficient = WindowedKernelAvx2Sum64U16Sub4002,
    .positiveSquared = WindowedKernelAvx2Sum64U16Sub4003,
    .covariance = WindowedKernelAvx2Sum64U16Kind2,
    .statusOnCaller = WindowedStatus::kAvx2,
    .readThreshold = nullptr,
};

constexpr KernelTable<uint64_t, float> kSum64F32{
    .coefficient = WindowedKernelAvx2Sum64F32Sub4000,
    .squared = WindowedKernelAvx2Sum64F32Sub4001,
    .positiveCoefficient = WindowedKernelAvx2Sum64F32Sub4002,
    .positiveSquared = WindowedKernelAvx2Sum64F32Sub4003,
    .covariance = WindowedKernelAvx2Sum64F32Kind2,
    .statusOnCaller = WindowedStatus::kAvx2,
    .readThreshold = nullptr,
};

}  // namespace

WindowedStatus WindowedCorrelationAvx2Sum32U16(const U16Request& request) { return Dispatch(kSum32U16, request); }
WindowedStatus WindowedCorrelationAvx2Sum32F32(const F32Request& request) { return Dispatch(kSum32F32, request); }
WindowedStatus WindowedCorrelationAvx2Sum64U16(const U16Request& request) { return Dispatch(kSum64U16, request); }
WindowedStatus WindowedCorrelationAvx2Sum64F32(const F32Request& request) { return Dispatch(kSum64F32, request); }

// The 32-bit tables hold this function rather than a number, so the host's value is read when it
// is called and the tables can stay constexpr.
double ReadThresholdWindowedAvx2() { return HostMpWindowedThresholdAvx2; }

}  // namespace kov::pat
