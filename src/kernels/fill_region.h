// Sets every element of a rectangle to one value. Nothing outside its rows is written, no alignment is needed, and a
// width or height below 1 writes nothing.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "host/host_api.h"
#include "kernels/views.h"

namespace kov::pat {

// kSse allows 16-byte stores, which bypass the cache for a region that would flood it.
enum class FillMethod { kPlain, kSse };

// Rows of bits in 32-bit words, the least significant bit first.
struct BitRegion {
  uint32_t* words = nullptr;
  int64_t bitPitch = 0;   // a multiple of 32
  int64_t bitOffset = 0;  // of every row in its first word, 0 to 31
  int64_t width = 0;
  int64_t height = 0;
};

namespace fill_detail {

inline constexpr int64_t kVectorBytes = 16;
inline constexpr int64_t kMaxPlainElements = 16;

// Elements of every type are filled as bytes, which need no alignment.
struct Fill {
  View<uint8_t> bytes;
  int64_t elementSize;
  std::array<uint8_t, kVectorBytes> pattern;  // the value, repeated
};

template <typename T>
Fill Describe(const View<T>& region, T value) {
  constexpr int64_t kSize = sizeof(T);
  std::array<T, kVectorBytes / kSize> values;
  values.fill(value);
  return {{reinterpret_cast<uint8_t*>(region.data), region.width * kSize, region.height, region.pitch * kSize},
          kSize,
          std::bit_cast<decltype(Fill::pattern)>(values)};
}

void FillBytesPlain(Fill fill);
void FillBytesSse(Fill fill);

}  // namespace fill_detail

// Needs rows of more than 16 elements, and a pitch that is a multiple of 16 bytes unless there is only one row.
template <typename T>
void FillRowsSse(const View<T>& region, T value) {
  fill_detail::FillBytesSse(fill_detail::Describe(region, value));
}

template <typename T>
void FillRegion(const View<T>& region, T value, FillMethod method) {
  if (region.width < 1 || region.height < 1) return;
  const bool rowsAlignAlike = region.height == 1 || region.pitch * sizeof(T) % fill_detail::kVectorBytes == 0;
  if (method == FillMethod::kSse && region.width > fill_detail::kMaxPlainElements && rowsAlignAlike) {
    FillRowsSse(region, value);
  } else {
    fill_detail::FillBytesPlain(fill_detail::Describe(region, value));
  }
}

void FillBitRegion(const BitRegion& region, bool set, FillMethod method);

// The fills as worker functions, whose block is a FillRegionJobRecord.
struct FillRegionJobRecord {
  void* destination = nullptr;
  int64_t pitch = 0;      // in elements, or in bits
  int64_t bitOffset = 0;  // for FillBitRegionJob only
  int64_t width = 0;
  int64_t height = 0;
  const void* value = nullptr;  // an element; for bits an int32_t, which sets them unless it is 0
  FillMethod method = FillMethod::kPlain;
};

template <typename T>
void FillRegionJob(WorkerContext* /*context*/, int32_t /*index*/, void* record) {
  const auto& job = *static_cast<const FillRegionJobRecord*>(record);
  FillRegion<T>({static_cast<T*>(job.destination), job.width, job.height, job.pitch}, *static_cast<const T*>(job.value),
                job.method);
}

void FillBitRegionJob(WorkerContext* context, int32_t index, void* record);

inline constexpr auto FillRegion8 = FillRegion<uint8_t>;
inline constexpr auto FillRegionS8 = FillRegion<int8_t>;
inline constexpr auto FillRegion16 = FillRegion<uint16_t>;
inline constexpr auto FillRegionS16 = FillRegion<int16_t>;
inline constexpr auto FillRegion32 = FillRegion<uint32_t>;
inline constexpr auto FillRegionS32 = FillRegion<int32_t>;
inline constexpr auto FillRegion64 = FillRegion<uint64_t>;
inline constexpr auto FillRegionS64 = FillRegion<int64_t>;
inline constexpr auto FillRegionFloat = FillRegion<float>;
inline constexpr auto FillRegionDouble = FillRegion<double>;

inline constexpr auto FillRows8Sse = FillRowsSse<uint8_t>;
inline constexpr auto FillRowsS8Sse = FillRowsSse<int8_t>;
inline constexpr auto FillRows16Sse = FillRowsSse<uint16_t>;
inline constexpr auto FillRowsS16Sse = FillRowsSse<int16_t>;
inline constexpr auto FillRows32Sse = FillRowsSse<uint32_t>;
inline constexpr auto FillRowsS32Sse = FillRowsSse<int32_t>;
inline constexpr auto FillRows64Sse = FillRowsSse<uint64_t>;
inline constexpr auto FillRowsS64Sse = FillRowsSse<int64_t>;
inline constexpr auto FillRowsFloatSse = FillRowsSse<float>;
inline constexpr auto FillRowsDoubleSse = FillRowsSse<double>;

inline constexpr WorkerFunction FillRegionJob8 = FillRegionJob<uint8_t>;
inline constexpr WorkerFunction FillRegionJobS8 = FillRegionJob<int8_t>;
inline constexpr WorkerFunction FillRegionJob16 = FillRegionJob<uint16_t>;
inline constexpr WorkerFunction FillRegionJobS16 = FillRegionJob<int16_t>;
inline constexpr WorkerFunction FillRegionJob32 = FillRegionJob<uint32_t>;
inline constexpr WorkerFunction FillRegionJobS32 = FillRegionJob<int32_t>;
inline constexpr WorkerFunction FillRegionJob64 = FillRegionJob<uint64_t>;
inline constexpr WorkerFunction FillRegionJobS64 = FillRegionJob<int64_t>;
inline constexpr WorkerFunction FillRegionJobFloat = FillRegionJob<float>;
inline constexpr WorkerFunction FillRegionJobDouble = FillRegionJob<double>;

}  // namespace kov::pat
