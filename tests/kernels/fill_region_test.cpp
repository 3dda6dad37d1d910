/*
 * Tests the region fill jobs and the rule that decides when streaming stores pay. The fill tests
 * build the expected buffer one element or bit at a time, call the job directly with a record and
 * compare whole buffers, so a write outside the region shows up too. The streaming tests describe
 * regions by bare numbers and look only at the answers, under a cache size fixed by
 * CacheSizeScope.
 */
#include "kernels/fill_region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernels/streaming_stores.h"
#include "support/host_scopes.h"

namespace kov::pat {
namespace {

using namespace test;

template <typename T>
void ExpectFills(WorkerFunction job, T value) {
  const struct {
    int64_t width, height, pitch;
  } shapes[] = {{0, 3, 5},   {5, 0, 5},   {3, 4, 3},   {16, 2, 32}, {17, 1, 19},
                {17, 3, 17}, {21, 3, 23}, {21, 3, 32}, {32, 3, 48}};
  for (const auto& shape : shapes) {
    // Offsets count bytes, not elements, so wide types also start at addresses that are not
    // multiples of their size. That is why expected is written with memcpy.
    for (size_t offset = 0; offset < 16; ++offset) {
      for (const FillMethod method : {FillMethod::kPlain, FillMethod::kSse}) {
        // The largest shape ends at element 2 * 48 + 32 = 128, so at least 32 elements remain
        // behind it to reveal an overrun.
        std::vector<uint8_t> bytes(160 * sizeof(T) + 16, 0xEE);
        std::vector<uint8_t> expected = bytes;
        // An empty shape skips the loop, which also avoids dividing by a zero width.
        for (int64_t i = 0; i < shape.width * shape.height; ++i) {
          std::memcpy(&expected[offset + (i / shape.width * shape.pitch + i % shape.width) * sizeof(T)], &value,
                      sizeof(T));
        }
        FillRegionJobRecord record{&bytes[offset], shape.pitch, 0, shape.width, shape.height, &value, method};
        job(nullptr, 0, &record);
        ASSERT_EQ(bytes, expected) << sizeof(T) << "-byte elements, shape " << &shape - shapes << ", offset " << offset;
      }
    }
  }
}

TEST(FillRegion, WritesItsRowsAndNothingElseAtAnyAlignment) {
  for (const uint32_t cacheKb : {0, 1024}) {  // with and without streaming stores
    const CacheSizeScope cache(cacheKb);
    ExpectFills<uint8_t>(FillRegionJob8, 0x12);
    ExpectFills<int16_t>(FillRegionJobS16, -0x1234);
    ExpectFills<uint32_t>(FillRegionJob32, 0x12345678);
    ExpectFills<uint64_t>(FillRegionJob64, 0x123456789ABCDEF0);
    ExpectFills<float>(FillRegionJobFloat, 0.1F);
    ExpectFills<double>(FillRegionJobDouble, -0.1);
  }
}

TEST(FillRegion, ChangesExactlyTheBitsOfABitRegion) {
  constexpr int64_t kPitch = 256;
  constexpr int64_t kRows = 3;
  for (const int64_t offset : {0, 1, 30, 31}) {
    for (const int64_t width : {0, 1, 2, 4, 31, 32, 33, 34, 64, 100, 256}) {
      if (offset + width > kPitch) continue;
      for (const int32_t value : {0, -7}) {
        std::vector<uint32_t> words(kPitch / 32 * (kRows + 1), 0xA5A5A5A5);
        std::vector<uint32_t> expected = words;
        for (int64_t i = 0; i < width * kRows; ++i) {
          // Pitch and offset are in bits, the lowest bit of a word first: offset 31 and width 2
          // touch the top bit of word 0 and the bottom bit of word 1.
          const int64_t bit = i / width * kPitch + offset + i % width;
          expected[bit / 32] = (expected[bit / 32] & ~(1U << bit % 32)) | (value != 0 ? 1U << bit % 32 : 0);
        }
        FillRegionJobRecord record{words.data(), kPitch, offset, width, kRows, &value, FillMethod::kSse};
        FillBitRegionJob(nullptr, 0, &record);
        ASSERT_EQ(words, expected) << "offset " << offset << ", width " << width;
      }
    }
  }
}

MemoryRegion RegionAt(intptr_t address, int64_t bytes) { return {reinterpret_cast<void*>(address), bytes, 1, 8}; }

TEST(StreamingStores, PayAboveThreeQuartersOfTheCache) {
  const CacheSizeScope cache(1024);
  // Three quarters of 1024 KB are 786432 bytes. 512 * 384 pixels of 4 bytes reach that exactly,
  // which is not above it; one more row is.
  EXPECT_FALSE(RegionExceedsCache({nullptr, 512, 384, 32}, 1));
  EXPECT_TRUE(RegionExceedsCache({nullptr, 512, 385, 32}, 1));
  EXPECT_FALSE(RegionExceedsCache({nullptr, 512, 385, 32}, 2));
  EXPECT_FALSE(RegionExceedsCache({nullptr, 786432 * 8 + 7, 1, 1}, 1));
  // Bits become bytes rounded down, also below 0, and a negative count compares as unsigned.
  EXPECT_TRUE(RegionExceedsCache({nullptr, -1, 1, 1}, 1));

  // Three regions of 262144 bytes reach the limit exactly and a fourth exceeds it, unless it
  // repeats the address of another and so must not count again.
  const auto region = [](intptr_t address) { return RegionAt(address, 262144); };
  EXPECT_FALSE(UseStreamingStores3(region(1), region(2), region(3), 1));
  EXPECT_TRUE(UseStreamingStores4(region(1), region(2), region(3), region(4), 1));
  EXPECT_FALSE(UseStreamingStores4(region(1), region(2), region(3), region(1), 1));
  EXPECT_TRUE(UseStreamingStores2(region(1), RegionAt(2, 524289), 1));
}

TEST(StreamingStores, AreRefusedAtTheDistancesWhereOneProcessorFamilyAliases) {
  using enum ProcessorVendor;
  const CacheSizeScope cache(0);
  // For family 15, model 2, a distance 576 bytes past 64 KB is refused, while 577 past it or
  // exactly 64 KB is accepted. Model 3 accepts one byte past 64 KB but refuses one byte past 4 MB.
  const struct {
    ProcessorInfo processor;
    intptr_t distance;
    bool streams;
  } cases[] = {{{kIntel, 15, 2}, 65536 + 576, false},
               {{kIntel, 15, 2}, 65536 + 577, true},
               {{kIntel, 15, 2}, 65536, true},
               {{kIntel, 15, 2}, -65535, true},
               {{kIntel, 15, 0}, 1000, false},
               {{kIntel, 15, 3}, 65537, true},
               {{kIntel, 15, 3}, 4194305, false},
               {{kIntel, 6, 2}, 1, true},
               {{kAmd, 15, 2}, 1, true}};
  constexpr intptr_t kSource = 1 << 24;
  // The distances are measured from the second source, so looking at the first alone would miss
  // the refusals.
  const MemoryRegion sources[] = {RegionAt(2 * kSource, 8), RegionAt(kSource, 8)};
  for (const auto& c : cases) {
    EXPECT_EQ(UseStreamingStores(c.processor, RegionAt(kSource + c.distance, 8), sources, 1), c.streams)
        << "case " << &c - cases;
  }
}

}  // namespace
}  // namespace kov::pat
