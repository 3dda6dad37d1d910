#include "host/runtime/memory.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/runtime/overrides.h"

namespace kov {
namespace {

enum class Contents { kUndefined, kZero };

std::atomic<int64_t> liveBlocks = 0;

// Linux would grant more than the machine has, and kill the process once it is used.
bool FitsInMachine(int64_t size) {
  static const int64_t kMachineBytes = sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE);
  return size >= 0 && size <= kMachineBytes;
}

// Aligns by hand, because malloc is much quicker than aligned_alloc and only calloc can skip the zeroing of fresh
// pages. The byte before the block tells how far it lies from the start of the allocation.
void* AllocateBlock(int64_t size, Contents contents) {
  if (!FitsInMachine(size) || host::AllocationMustFail()) return nullptr;
  const size_t total = kHostBlockAlignment + size + kHostPadding;
  auto* start = static_cast<uint8_t*>(contents == Contents::kZero ? std::calloc(total, 1) : std::malloc(total));
  if (start == nullptr) return nullptr;

  const size_t lead = kHostBlockAlignment - reinterpret_cast<uintptr_t>(start) % kHostBlockAlignment;
  uint8_t* block = start + lead;
  block[-1] = static_cast<uint8_t>(lead);
  std::memset(block + size, 0, kHostPadding);
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

}  // namespace

void* host::ZeroedMemory(int64_t size) { return AllocateBlock(size, Contents::kZero); }

void* HostMemory(int64_t size) { return AllocateBlock(size, Contents::kUndefined); }

void HostMemoryFree(void* block) {
  if (block == nullptr) return;
  auto* bytes = static_cast<uint8_t*>(block);
  std::free(bytes - bytes[-1]);
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

int64_t HostLiveBlockCount() { return liveBlocks; }

}  // namespace kov
