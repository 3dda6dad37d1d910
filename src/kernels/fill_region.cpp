/*
 * Fills byte regions with a repeated 16-byte pattern, and bit regions with ones or zeros. The byte
 * fills join rows that lie back to back, and the SSE one then picks a kind of store by alignment
 * and size. Bit regions whose rows span the full pitch become a fill of 32-bit words; others are
 * masked word by word.
 */
#include "kernels/fill_region.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "kernels/streaming_stores.h"

namespace kov::pat {
namespace {

using fill_detail::kVectorBytes;

constexpr int64_t kWordBits = 32;

enum class Store { kUnaligned, kAligned, kStreaming };

void JoinContiguousRows(View<uint8_t>& bytes) {
  // Three rows of 64 bytes with pitch 64 become one row of 192, so ragged ends are handled once
  // instead of per row.
  if (bytes.pitch == bytes.width) bytes = {bytes.data, bytes.width * bytes.height, 1, bytes.width * bytes.height};
}

// Whole vectors in the middle; a ragged head or tail gets one unaligned store, which overlaps them.
template <Store kStore>
void FillRowsWith(View<uint8_t> bytes, __m128i pattern) {
  const auto misalignment = static_cast<int64_t>(reinterpret_cast<uintptr_t>(bytes.data) % kVectorBytes);
  // Computed from the first row and used for all, so aligned and streaming stores need a pitch
  // divisible by 16 if there are several rows.
  const int64_t head = kStore == Store::kUnaligned ? 0 : (kVectorBytes - misalignment) % kVectorBytes;
  for (int64_t y = 0; y < bytes.height; ++y) {
    const auto at = [&](int64_t x) { return reinterpret_cast<__m128i*>(bytes.Row(y) + x); };
    if (head != 0) _mm_storeu_si128(at(0), pattern);
    int64_t x = head;
    for (; x + kVectorBytes <= bytes.width; x += kVectorBytes) {
      if constexpr (kStore == Store::kUnaligned) _mm_storeu_si128(at(x), pattern);
      if constexpr (kStore == Store::kAligned) _mm_store_si128(at(x), pattern);
      if constexpr (kStore == Store::kStreaming) _mm_stream_si128(at(x), pattern);
    }
    // Steps back to end exactly at the row's end, which needs a row of at least 16 bytes. With
    // head 12 and width 40, the stores start at 0, 12 and 24.
    if (x < bytes.width) _mm_storeu_si128(at(bytes.width - kVectorBytes), pattern);
  }
  // Streaming stores are weakly ordered; the fence makes them visible before any later store.
  if constexpr (kStore == Store::kStreaming) _mm_sfence();
}

// Bits first to end - 1 of a word, for 0 <= first < end <= 32.
uint32_t BitMask(int64_t first, int64_t end) { return (UINT32_MAX >> (kWordBits - (end - first))) << first; }

void FillBitRow(uint32_t* words, int64_t first, int64_t end, bool set) {
  // Bits 30 to 69 take three words: mask 0xC0000000, then a full one, then 0x3F. Only the first
  // word starts at an offset.
  for (; end > 0; ++words, first = 0, end -= kWordBits) {
    const uint32_t mask = BitMask(first, std::min(end, kWordBits));
    *words = set ? *words | mask : *words & ~mask;
  }
}

}  // namespace

void fill_detail::FillBytesPlain(Fill fill) {
  JoinContiguousRows(fill.bytes);
  for (int64_t y = 0; y < fill.bytes.height; ++y) {
    for (int64_t x = 0; x < fill.bytes.width; x += kVectorBytes) {
      // The last copy of a row is cut short: width 40 takes 16, 16 and 8 bytes.
      std::memcpy(fill.bytes.Row(y) + x, fill.pattern.data(), std::min(kVectorBytes, fill.bytes.width - x));
    }
  }
}

void fill_detail::FillBytesSse(Fill fill) {
  JoinContiguousRows(fill.bytes);
  const View<uint8_t>& bytes = fill.bytes;
  const __m128i pattern = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fill.pattern.data()));
  // Elements that straddle the 16-byte boundaries would be out of phase with the pattern in an aligned store.
  if (reinterpret_cast<uintptr_t>(bytes.data) % fill.elementSize != 0) {
    FillRowsWith<Store::kUnaligned>(bytes, pattern);
  } else if (RegionExceedsCache({bytes.data, bytes.width, bytes.height, CHAR_BIT}, 1)) {
    FillRowsWith<Store::kStreaming>(bytes, pattern);
  } else {
    FillRowsWith<Store::kAligned>(bytes, pattern);
  }
}

void FillBitRegion(const BitRegion& region, bool set, FillMethod method) {
  if (region.width < 1 || region.height < 1) return;
  const int64_t wordPitch = region.bitPitch / kWordBits;
  // No bits between the rows need preserving, so whole words can be written without reading them.
  // Only this path uses the method.
  if (region.width == region.bitPitch) {
    const int64_t count = wordPitch * region.height;
    FillRegion32({region.words, count, 1, count}, set ? UINT32_MAX : 0, method);
    return;
  }
  for (int64_t y = 0; y < region.height; ++y) {
    FillBitRow(region.words + y * wordPitch, region.bitOffset, region.bitOffset + region.width, set);
  }
}

void FillBitRegionJob(WorkerContext* /*context*/, int32_t /*index*/, void* record) {
  // The record describes the whole region, so index and context play no part. Any nonzero value
  // sets the bits.
  const auto& job = *static_cast<const FillRegionJobRecord*>(record);
  FillBitRegion({static_cast<uint32_t*>(job.destination), job.pitch, job.bitOffset, job.width, job.height},
                *static_cast<const int32_t*>(job.value) != 0, job.method);
}

}  // namespace kov::pat
