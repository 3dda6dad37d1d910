// What the processor is and can do. It is examined once, so asking is cheap.
#pragma once

#include "host/api/basics.h"

namespace kov {

inline constexpr int64_t kFeatureSse = 0x10;     // SSE2 and SSE4.1
inline constexpr int64_t kFeatureAvx2 = 0x1000;  // AVX2 and FMA
inline constexpr int64_t kAllFeatures = kFeatureSse | kFeatureAvx2;

enum class ProcessorItem : int64_t {
  kFamily = 10306,
  kModel = 10307,
  kStepping = 10308,
  kFeatures = 10310,  // those that the processor has and the feature mask allows; the mask can change at any time
};

KOV_API int64_t HostCacheInquire(ProcessorItem item);

// The vendor's name, terminated.
using VendorText = wchar_t[13];
KOV_API void HostCacheInquire(VendorText& vendor);

// The size of the largest cache; 0 if unknown.
KOV_API uint32_t HostCacheSizeKb();

}  // namespace kov
