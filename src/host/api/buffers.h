// Buffers: images, and the small arrays that hold matrices and filter kernels.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "host/api/basics.h"

namespace kov {

// The low byte is the number of bits.
enum class PixelType : int64_t {
  kUint8 = 8,
  kUint16 = 16,
  kInt8 = 0x8000008,
  kFloat = 0x48000020,
  kDouble = 0x48000040,
};

constexpr int64_t BytesPerElement(PixelType type) { return (static_cast<int64_t>(type) & 0xFF) / 8; }

enum class BufferUse : int64_t { kImage = 20, kDisplayableImage = 36, kArray = 64, kFilterKernel = 0x400000 };

// The largest width or height.
inline constexpr int64_t kMaxBufferSide = int64_t{1} << 30;

// A new zeroed buffer of 1 or 3 bands. Rows are 64-byte aligned, all pitch x height bytes are writable, and
// kHostPadding bytes beyond either end are readable. Running out of memory is reported as ErrorCode::kMemory.
KOV_API KovId HostBufAllocColor(int64_t bands, PixelSize size, PixelType type = PixelType::kUint8,
                                BufferUse use = BufferUse::kImage);

inline KovId HostBufAlloc2d(PixelSize size, PixelType type = PixelType::kUint8, BufferUse use = BufferUse::kImage) {
  return HostBufAllocColor(1, size, type, use);
}

// A view that shares the parent's pixels. Its origin must lie in the parent; right and bottom are clipped.
KOV_API KovId HostBufChild2d(KovId parent, PixelRect area);

// A one-band buffer over memory that the caller keeps; the pitch is in elements. The host touches only its pixels.
KOV_API KovId HostBufCreate2d(void* pixels, PixelSize size, int64_t pitch, PixelType type = PixelType::kUint8,
                              BufferUse use = BufferUse::kImage);

// Allocated pixels live on until the last child is freed too.
KOV_API void HostBufFree(KovId buffer);

// The reserved allocators have no kind of object of their own. Each gives a one-row array of doubles that holds its
// arguments, to be freed with HostBufFree.
KOV_API KovId HostAllocUnused(std::span<const int64_t> arguments);

template <size_t ArgumentCount>
KovId HostAllocUnusedTaking(const std::array<int64_t, ArgumentCount>& arguments) {
  return HostAllocUnused(arguments);
}
inline constexpr auto HostAllocUnused108 = HostAllocUnusedTaking<5>;
inline constexpr auto HostAllocUnused111 = HostAllocUnusedTaking<4>;
inline constexpr auto HostAllocUnused113 = HostAllocUnusedTaking<4>;
inline constexpr auto HostAllocUnused904 = HostAllocUnusedTaking<10>;
inline constexpr auto HostAllocUnused926 = HostAllocUnusedTaking<7>;
inline constexpr auto HostAllocUnused1835 = HostAllocUnusedTaking<8>;

// ---- What a buffer is ----

// Stays where it is, unchanged, until the buffer is freed.
struct ImageDescriptor {
  KovId id = 0;
  int64_t width = 0;
  int64_t height = 0;
  int64_t bands = 0;
  PixelType type = PixelType::kUint8;
  uint8_t* pixels = nullptr;  // the first pixel of the first band; a child's offset is included
  int64_t pitch = 0;          // bytes from row to row
  int64_t bandPitch = 0;      // bytes from band to band
};

// Everything about the layout in one look-up. Null, without a report, if the id is no buffer.
KOV_API const ImageDescriptor* HostImageDescriptor(KovId buffer);

enum class BufItem : int64_t {
  kBands = 1005,
  kType = 1008,
  kUse = 1013,
  kOffsetX = 1067,  // in the outermost parent
  kOffsetY = 1068,
  kSystem = 1101,
  kMemoryOwner = 1105,  // the buffer whose kAddress and kPitch locate the pixels: always the buffer itself
  kRegion = 1111,       // a graphic list or 0; children inherit it
  kWidth = 1536,
  kHeight = 1537,
  kStamp = 5010,         // unique to this buffer and its present contents; never 0 or -1
  kMemoryTraits = 7701,  // kReadableBeyondEnds or 0
  kAddress = 0x10000,
  kPitch = 0x8000000,  // in bytes
  kPitchBytes = 0x20000000,

  // These can be written too.
  kRegionUse = 1065,    // kRegionApplied or kRegionIgnored; a child starts with its parent's value
  kColorLayout = 1110,  // only kept; K_DEFAULT at first
  kAttachedSize = 5061,
  kKernelAbsolute = 50,     // K_ON: take the magnitude of each sum
  kKernelDivisor = 52,      // 1 at first
  kKernelBorder = 53,       // K_OFF: leave pixels whose neighbourhood is incomplete; else repeat the edge
  kKernelSaturates = 8192,  // K_ON: clamp to 0..255; else keep the low byte

  // These can only be written.
  kChanged = 4096,  // any value: renews the stamps of all buffers that share the pixels
  kReserveAttached = 8206,

  // More about attached data, read only.
  kAttachedIsFixed = 1016,  // 0: the capacity can be changed
  kAttachedKind = 1023,     // kAttachedInHostMemory
  kAttachedCapacity = 8208,
};

inline constexpr int64_t kReadableBeyondEnds = 0x10000000;  // by 32 bytes at least; never set for wrapped memory
inline constexpr int64_t kRegionApplied = 4096;
inline constexpr int64_t kRegionIgnored = 8192;
inline constexpr int64_t kAttachedInHostMemory = 1000;

KOV_API int64_t HostBufInquire(KovId buffer, BufItem item);
KOV_API void HostBufControl(KovId buffer, BufItem item, int64_t value);

inline int64_t ImageWidth(KovId image) { return HostBufInquire(image, BufItem::kWidth); }
inline int64_t ImageHeight(KovId image) { return HostBufInquire(image, BufItem::kHeight); }
inline PixelSize ImageSize(KovId image) { return {ImageWidth(image), ImageHeight(image)}; }
inline int64_t ImageBands(KovId image) { return HostBufInquire(image, BufItem::kBands); }
inline PixelType ImagePixelType(KovId image) { return static_cast<PixelType>(HostBufInquire(image, BufItem::kType)); }
inline int64_t ImagePitch(KovId image) { return HostBufInquire(image, BufItem::kPitch); }
inline int64_t ImageStamp(KovId image) { return HostBufInquire(image, BufItem::kStamp); }
inline uint8_t* ImageAddress(KovId image) {
  return reinterpret_cast<uint8_t*>(HostBufInquire(image, BufItem::kAddress));
}
inline bool IsMono8(KovId image) { return ImageBands(image) == 1 && ImagePixelType(image) == PixelType::kUint8; }
inline bool IsReadableBeyondEnds(KovId image) {
  return (HostBufInquire(image, BufItem::kMemoryTraits) & kReadableBeyondEnds) != 0;
}

// Needed after writing through the address. Host services that write pixels do it themselves.
inline void MarkImageChanged(KovId image) { HostBufControl(image, BufItem::kChanged, K_DEFAULT); }

// ---- Moving pixels ----
// Source and destination may overlap and differ in size: what falls outside either is left out. Unlike types are
// converted with saturation; one band is repeated into three, and three become their grey. No region is copied.

// The top-left rectangle that both have in common.
KOV_API void HostBufCopy(KovId source, KovId destination);

// A rectangle, to the same place in the destination.
KOV_API void HostBufCopyRegion(KovId source, KovId destination, PixelRect area);

// The whole source, with its origin at an offset (which may be negative) in the destination.
KOV_API void HostBufCopyOffset(KovId source, KovId destination, PixelPoint offset);

// Packed rows of the buffer's own elements, band after band. An empty area does nothing. An area that does not lie in
// the buffer, or needs more than `bytes`, is refused.
KOV_API bool HostBufGet2d(KovId buffer, PixelRect area, void* memory, size_t bytes);
KOV_API bool HostBufPut2d(KovId buffer, PixelRect area, const void* memory, size_t bytes);
KOV_API bool HostBufGet(KovId buffer, void* memory, size_t bytes);
KOV_API bool HostBufPut(KovId buffer, const void* memory, size_t bytes);

// Sets every pixel to a value or, in integer buffers, to a K_COLOR_RGB.
KOV_API void HostBufClear(KovId buffer, double value);

// Fills the buffer with the graphics context's colour.
KOV_API void HostBufCopyConvert(KovId graphicsContext, KovId buffer);

// Copies the pixels at which the 8-bit mask is 255.
KOV_API void HostBufCombine(KovId source, KovId target, KovId mask);

// ---- Attached data: a block of bytes that travels with a buffer ----

// The block must hold BufItem::kAttachedSize bytes.
KOV_API bool HostGetAttachedData(KovId buffer, std::span<std::byte> block);

// Sets the size too. Refused if the block exceeds BufItem::kAttachedCapacity.
KOV_API bool HostPutAttachedData(KovId buffer, std::span<const std::byte> block);

// ---- Files: PNG, JPEG, BMP, binary PGM. Failures are reported as ErrorCode::kFileAccess. ----

enum class FileItem : int64_t { kBands = 1005, kWidth = 1536, kHeight = 1537 };

KOV_API int64_t HostFileInquire(const wchar_t* path, FileItem item);

// Loads into an existing buffer, as HostBufCopy would.
KOV_API bool HostBufLoadFile(const wchar_t* path, KovId buffer);

}  // namespace kov
