/*
 * Decides whether an operation should write its destination with streaming stores. The fixed-count
 * entry points query the processor and pass their sources to UseStreamingStores, which first rules
 * out aliasing and in-place work and then compares the size of all regions together with the
 * cache.
 */
#include "kernels/streaming_stores.h"

#include <algorithm>
#include <array>
#include <climits>

namespace kov::pat {
namespace {

constexpr uint32_t kKilobyte = 1024;
constexpr int kBitsToBytesShift = 3;
static_assert(1 << kBitsToBytesShift == CHAR_BIT);

constexpr int64_t kAliasingFamily = 15;
constexpr int64_t kFirstLongPeriodModel = 3;
constexpr int64_t kShortAliasingPeriod = 64 * kKilobyte;
constexpr int64_t kLongAliasingPeriod = 4096 * kKilobyte;
constexpr int64_t kMaxAliasingDistance = 576;

int64_t Bits(const MemoryRegion& region) { return region.width * region.height * region.bitsPerElement; }

// The limit is three quarters of the cache times `factor`, and must be passed, not just reached:
// with 1024 KB and factor 1, 786432 bytes give false and 786433 give true.
bool ExceedsCache(int64_t bits, int64_t factor) {
  const uint32_t cacheBytes = HostCacheSizeKb() * kKilobyte;
  // A shift, which rounds down where a division would round towards zero.
  return static_cast<uint64_t>(bits >> kBitsToBytesShift) > cacheBytes * static_cast<uint64_t>(factor) * 3 / 4;
}

bool SuffersAliasing(const ProcessorInfo& processor, const MemoryRegion& destination,
                     std::span<const MemoryRegion> sources) {
  // Only this Intel family is checked; its model 0 counts as suffering at any addresses.
  if (processor.vendor != ProcessorVendor::kIntel || processor.family != kAliasingFamily) return false;
  if (processor.model == 0) return true;
  const int64_t period = processor.model < kFirstLongPeriodModel ? kShortAliasingPeriod : kLongAliasingPeriod;
  return std::ranges::any_of(sources, [&](const MemoryRegion& source) {
    return IsAliasingDistance(reinterpret_cast<intptr_t>(destination.start) - reinterpret_cast<intptr_t>(source.start),
                              period);
  });
}

}  // namespace

bool IsAliasingDistance(int64_t distance, int64_t modulus) {
  // The remainder takes the sign of `distance`, so a destination below its source never counts.
  // With a modulus of 65536, a distance of 66112 leaves 576 and counts, while 66113 and 65536 do
  // not.
  const int64_t remainder = distance % modulus;
  return remainder >= 1 && remainder <= kMaxAliasingDistance;
}

bool RegionExceedsCache(const MemoryRegion& region, int64_t factor) { return ExceedsCache(Bits(region), factor); }

bool UseStreamingStores(const ProcessorInfo& processor, const MemoryRegion& destination,
                        std::span<const MemoryRegion> sources, int64_t factor) {
  if (SuffersAliasing(processor, destination, sources)) return false;
  int64_t bits = Bits(destination);
  for (const MemoryRegion& source : sources) {
    // A source that starts where the destination does rules out streaming at any size.
    if (source.start == destination.start) return false;
    bits += Bits(source);
  }
  // Regions that fit one by one can exceed the limit together.
  return ExceedsCache(bits, factor);
}

bool UseStreamingStores2(const MemoryRegion& destination, const MemoryRegion& source, int64_t factor) {
  // The temporary array outlives the call, so the span over it stays valid.
  return UseStreamingStores(QueryProcessorInfo(), destination, std::array{source}, factor);
}

bool UseStreamingStores3(const MemoryRegion& destination, const MemoryRegion& source1, const MemoryRegion& source2,
                         int64_t factor) {
  return UseStreamingStores(QueryProcessorInfo(), destination, std::array{source1, source2}, factor);
}

bool UseStreamingStores4(const MemoryRegion& destination, const MemoryRegion& source1, const MemoryRegion& source2,
                         const MemoryRegion& source3, int64_t factor) {
  return UseStreamingStores(QueryProcessorInfo(), destination, std::array{source1, source2, source3}, factor);
}

}  // namespace kov::pat
