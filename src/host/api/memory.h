// Blocks of memory for pixels and for the kernels' temporaries.
#pragma once

#include <cstddef>
#include <memory>

#include "host/api/basics.h"

namespace kov {

inline constexpr size_t kHostBlockAlignment = 64;

// Kernels may read this far past the end of a block, and past either end of an image that the host allocated.
inline constexpr size_t kHostPadding = 64;

// A block of undefined contents, followed by kHostPadding zero bytes. Null, without a report, when the size is negative
// or there is not enough memory. Size 0 gives a valid block.
KOV_API void* HostMemory(int64_t size);

// Null is ignored.
KOV_API void HostMemoryFree(void* block);

struct HostMemoryDeleter {
  void operator()(void* block) const { HostMemoryFree(block); }
};

template <typename T = uint8_t>
using HostBlock = std::unique_ptr<T[], HostMemoryDeleter>;

// Room for `count` elements of a trivial type; null as for HostMemory, and when the size overflows.
template <typename T = uint8_t>
HostBlock<T> MakeHostBlock(int64_t count) {
  int64_t size = 0;
  if (__builtin_mul_overflow(count, int64_t{sizeof(T)}, &size)) return nullptr;
  return HostBlock<T>(static_cast<T*>(HostMemory(size)));
}

}  // namespace kov
