/*
 * Connects the SSE4.1 kernels with the entry points that take a whole request. The sum width and
 * the map element are fixed by the choice of entry point, and its table then offers one kernel for
 * each of five scores. Dispatch receives both the table and the request, and its status is
 * returned unchanged.
 */
#include "kernels_windowed/dispatchers.h"

#include "host/host_api.h"
#include "kernels_windowed/dispatch.h"
#include "kernels_windowed_sse41/kernels.h"

namespace kov::pat {
namespace {

using U16Request = WindowedRequest<uint16_t>;
using F32Request = WindowedRequest<float>;

// The designators must keep the order in which KernelTable declares its members, as C++ demands.
// The sum width shows in the kernels' names but not in their types, so it has to be matched by
// eye.
constexpr KernelTable<uint32_t, uint16_t> kSum32U16{
    .coefficient = WindowedKernelSse41Sum32U16Sub4000,
    .squared = WindowedKernelSse41Sum32U16Sub4001,
    .positiveCoefficient = WindowedKernelSse41Sum32U16Sub4002,
    .positiveSquared = WindowedKernelSse41Sum32U16Sub4003,
    .covariance = WindowedKernelSse41Sum32U16Kind2,
    .statusOnCaller = WindowedStatus::kSse41,
    .readThreshold = ReadThresholdWindowedSse41,
};

constexpr KernelTable<uint32_t, float> kSum32F32{
    .coefficient = WindowedKernelSse41Sum32F32Sub4000,
    .squared = WindowedKernelSse41Sum32F32Sub4001,
    .positiveCoefficient = WindowedKernelSse41Sum32F32Sub4002,
    .positiveSquared = WindowedKernelSse41Sum32F32Sub4003,
    .covariance = WindowedKernelSse41Sum32F32Kind2,
    .statusOnCaller = WindowedStatus::kSse41,
    .readThreshold = ReadThresholdWindowedSse41,
};

// The tables for 64-bit sums name no threshold function. Code that reads a threshold through a
// table has to allow for null.
constexpr KernelTable<uint64_t, uint16_t> kSum64U16{
    .coefficient = WindowedKernelSse41Sum64U16Sub4000,
    .squared = WindowedKernelSse41Sum64U16Sub4001,
    .positiveCoefficient = WindowedKernelSse41Sum64U16Sub4002,
    .positiveSquared = WindowedKernelSse41Sum64U16Sub4003,
    .covariance = WindowedKernelSse41Sum64U16Kind2,
    .statusOnCaller = WindowedStatus::kSse41,
    .readThreshold = nullptr,
};

constexpr KernelTable<uint64_t, float> kSum64F32{
    .coefficient = WindowedKernelSse41Sum64F32Sub4000,
    .squared = WindowedKernelSse41Sum64F32Sub4001,
    .positiveCoefficient = WindowedKernelSse41Sum64F32Sub4002,
    .positiveSquared = WindowedKernelSse41Sum64F32Sub4003,
    .covariance = WindowedKernelSse41Sum64F32Kind2,
    .statusOnCaller = WindowedStatus::kSse41,
    .readThreshold = nullptr,
};

}  // namespace

WindowedStatus WindowedCorrelationSse41Sum32U16(const U16Request& request) { return Dispatch(kSum32U16, request); }
WindowedStatus WindowedCorrelationSse41Sum32F32(const F32Request& request) { return Dispatch(kSum32F32, request); }
WindowedStatus WindowedCorrelationSse41Sum64U16(const U16Request& request) { return Dispatch(kSum64U16, request); }
WindowedStatus WindowedCorrelationSse41Sum64F32(const F32Request& request) { return Dispatch(kSum64F32, request); }

// Reading the host's value inside a function keeps it out of the constexpr tables, which store
// just the function's address.
double ReadThresholdWindowedSse41() { return HostMpWindowedThresholdSse41; }

}  // namespace kov::pat
