// The allocator of the module's own storage. A checked allocation succeeds or takes the fatal exit.
#pragma once

#include <cstddef>

#include "foundation/memory/fatal_exit.h"

namespace kov::pat {

// Null when the heap is exhausted.
void* AllocUnchecked(size_t bytes);

// Never null, also for 0 bytes. Aligned for every fundamental type; the contents are unset.
void* CheckedMalloc(size_t bytes);
inline void* AllocBlockChecked(size_t bytes) { return CheckedMalloc(bytes); }

// Both take a block of any function above, or null.
void ReleaseUnchecked(void* block);
inline void FreeBlock(void* block) { ReleaseUnchecked(block); }

// Lets a std::unique_ptr own a block.
struct BlockDeleter {
  void operator()(void* block) const { FreeBlock(block); }
};

// Takes the fatal exit for a null pointer.
void CheckAllocated(const void* block);

// count * elementSize + extra; on overflow the largest size, so that the allocation fails instead of falling short.
size_t SaturatedByteCount(size_t count, size_t elementSize, size_t extra = 0);

// The regions must not overlap; with 0 bytes they may be null. Returns the destination.
void* CopyBytes(void* destination, const void* source, size_t bytes);

}  // namespace kov::pat
