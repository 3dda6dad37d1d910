// What the processor can do, and which kernels a search may therefore use.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host_api.h"

namespace kov::pat {

enum class ProcessorVendor : int64_t { kOther = 0, kIntel = 1, kAmd = 2 };

// Bits of the host's feature word.
enum class ProcessorFeature : uint64_t {
  kSse = kFeatureSse,    // SSE2 and SSE4.1
  kAvx2 = kFeatureAvx2,  // AVX2 and fused multiply-add
};

struct ProcessorInfo {
  ProcessorVendor vendor = ProcessorVendor::kOther;
  int64_t family = 0;
  int64_t model = 0;
  uint64_t featureWord = 0;

  bool Has(ProcessorFeature feature) const { return (featureWord & static_cast<uint64_t>(feature)) != 0; }
};

// The kernels that a search may use, besides the plain ones. Every model keeps such a word.
enum class ProcessingPathFlags : int64_t { kPlain = 0, kSse = 64, kAvx2 = 128 };

constexpr ProcessingPathFlags operator|(ProcessingPathFlags a, ProcessingPathFlags b) {
  return static_cast<ProcessingPathFlags>(static_cast<int64_t>(a) | static_cast<int64_t>(b));
}

constexpr bool Allows(ProcessingPathFlags flags, ProcessingPathFlags path) {
  return (static_cast<int64_t>(flags) & static_cast<int64_t>(path)) != 0;
}

// Cheap, and safe on any thread; there is nothing to refresh. The processor's identity is read once. The feature word
// is the host's current one, so that a cap on the instruction set holds from the next search on.
ProcessorInfo QueryProcessorInfo();

// The paths that the feature word allows.
ProcessingPathFlags GetSimdFlags();

bool ProcessorHasSse();
bool ProcessorHasAvx2();
ProcessorVendor GetProcessorVendor();
int64_t GetProcessorFamily();
int64_t GetProcessorModel();

// Ignores case.
ProcessorVendor VendorFromName(std::wstring_view name);

}  // namespace kov::pat
