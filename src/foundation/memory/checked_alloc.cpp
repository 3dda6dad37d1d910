#include "foundation/memory/checked_alloc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kov::pat {
namespace {

// More than the address space holds. Refused here because checking allocators abort on such a request.
constexpr size_t kImpossibleSize = size_t{1} << 47;

}  // namespace

void* AllocUnchecked(size_t bytes) {
  return bytes >= kImpossibleSize ? nullptr : std::malloc(std::max<size_t>(bytes, 1));
}

void* CheckedMalloc(size_t bytes) {
  void* block = AllocUnchecked(bytes);
  CheckAllocated(block);
  return block;
}

void ReleaseUnchecked(void* block) { std::free(block); }

void CheckAllocated(const void* block) {
  if (block == nullptr) FatalMemoryExit();
}

size_t SaturatedByteCount(size_t count, size_t elementSize, size_t extra) {
  size_t bytes = 0;
  if (__builtin_mul_overflow(count, elementSize, &bytes) || __builtin_add_overflow(bytes, extra, &bytes)) {
    return SIZE_MAX;
  }
  return bytes;
}

void* CopyBytes(void* destination, const void* source, size_t bytes) {
  return bytes == 0 ? destination : std::memcpy(destination, source, bytes);
}

}  // namespace kov::pat
