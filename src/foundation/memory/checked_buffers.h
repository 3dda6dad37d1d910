// The host's buffer allocators for callers that cannot go on without the buffer: each succeeds or takes the fatal exit.
#pragma once

#include <array>

#include "foundation/memory/fatal_exit.h"
#include "host/host_api.h"

namespace kov::pat {

inline KovId CheckedId(KovId id) {
  if (id == K_NULL) FatalMemoryExit();
  return id;
}

// The same for a buffer that was allocated elsewhere, with the message that names buffers.
inline void CheckBufferOrExit(KovId buffer) {
  if (buffer == K_NULL) FatalExitWithMessage(kBufferExhaustedText);
}

inline KovId CheckedBufAlloc2d(PixelSize size, PixelType type = PixelType::kUint8, BufferUse use = BufferUse::kImage) {
  return CheckedId(HostBufAlloc2d(size, type, use));
}
inline KovId CheckedBufAllocColor(int64_t bands, PixelSize size, PixelType type = PixelType::kUint8,
                                  BufferUse use = BufferUse::kImage) {
  return CheckedId(HostBufAllocColor(bands, size, type, use));
}
inline KovId CheckedBufChild2d(KovId parent, PixelRect area) { return CheckedId(HostBufChild2d(parent, area)); }
inline KovId CheckedBufCreate2d(void* pixels, PixelSize size, int64_t pitch, PixelType type = PixelType::kUint8,
                                BufferUse use = BufferUse::kImage) {
  return CheckedId(HostBufCreate2d(pixels, size, pitch, type, use));
}

inline KovId CheckedAlloc108(const std::array<int64_t, 5>& values) { return CheckedId(HostAllocUnused108(values)); }
inline KovId CheckedAlloc111(const std::array<int64_t, 4>& values) { return CheckedId(HostAllocUnused111(values)); }
inline KovId CheckedAlloc113(const std::array<int64_t, 4>& values) { return CheckedId(HostAllocUnused113(values)); }
inline KovId CheckedAlloc904(const std::array<int64_t, 10>& values) { return CheckedId(HostAllocUnused904(values)); }
inline KovId CheckedAlloc926(const std::array<int64_t, 7>& values) { return CheckedId(HostAllocUnused926(values)); }
inline KovId CheckedAlloc1835(const std::array<int64_t, 8>& values) { return CheckedId(HostAllocUnused1835(values)); }

inline constexpr double kForceHeapFailure = 0;    // ends the process
inline constexpr double kForceBufferFailure = 1;  // leaves the host's error report

// Asks for more memory than there can be, to try out the failure paths. Any other selector does nothing.
void ForceAllocationFailure(double selector);

}  // namespace kov::pat
