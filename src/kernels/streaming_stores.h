// When an operation should write past the cache: when its regions would fill more than three quarters of it.
#pragma once

#include <cstdint>
#include <span>

#include "kernels/processor_info.h"

namespace kov::pat {

struct MemoryRegion {
  const void* start = nullptr;
  int64_t width = 0;
  int64_t height = 0;
  int64_t bitsPerElement = 0;
};

// The cache counts `factor` times its size.
bool RegionExceedsCache(const MemoryRegion& region, int64_t factor);

// For an operation that writes one region from others. False when it works in place, and on Intel's family 15 when
// the destination lies just above a source modulo the distance at which that processor's cache lines collide.
bool UseStreamingStores(const ProcessorInfo& processor, const MemoryRegion& destination,
                        std::span<const MemoryRegion> sources, int64_t factor);

// The same on this processor, for two, three and four regions.
bool UseStreamingStores2(const MemoryRegion& destination, const MemoryRegion& source, int64_t factor);
bool UseStreamingStores3(const MemoryRegion& destination, const MemoryRegion& source1, const MemoryRegion& source2,
                         int64_t factor);
bool UseStreamingStores4(const MemoryRegion& destination, const MemoryRegion& source1, const MemoryRegion& source2,
                         const MemoryRegion& source3, int64_t factor);

// Never for a negative distance or an exact multiple.
bool IsAliasingDistance(int64_t distance, int64_t modulus);

}  // namespace kov::pat
