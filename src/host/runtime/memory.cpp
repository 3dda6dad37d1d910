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
std::atomic<int64_t> liveBytes = 0;
std::atomic<int64_t> peakBytes = 0;

void CountBytes(int64_t size) {
  const int64_t live = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
  int64_t peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

// Linux would grant more than the machine has, and kill the process once it is used.
bool FitsInMachine(int64_t size) {
  static const int64_t kMachineBytes = sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE);
  return size >= 0 && size <= kMachineBytes;
}

// Aligns by hand, because malloc is much quicker than aligned_alloc and only calloc can skip the zeroing of fresh
// pages. The allocation starts with the size of the block, and the byte before the block tells how far it lies from
// that start.
void* AllocateBlock(int64_t size, Contents contents) {
  if (!FitsInMachine(size) || host::AllocationMustFail()) return nullptr;
  const size_t total = sizeof(int64_t) + kHostBlockAlignment + size + kHostPadding;
  auto* start = static_cast<uint8_t*>(contents == Contents::kZero ? std::calloc(total, 1) : std::malloc(total));
  if (start == nullptr) return nullptr;

  const uintptr_t afterSize = reinterpret_cast<uintptr_t>(start) + sizeof(int64_t);
  const size_t lead = sizeof(int64_t) + kHostBlockAlignment - afterSize % kHostBlockAlignment;
  uint8_t* block = start + lead;
  block[-1] = static_cast<uint8_t>(lead);
  std::memcpy(start, &size, sizeof size);
  std::memset(block + size, 0, kHostPadding);
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  CountBytes(size);
  return block;
}

}  // namespace

void* host::ZeroedMemory(int64_t size) { return AllocateBlock(size, Contents::kZero); }

void* HostMemory(int64_t size) { return AllocateBlock(size, Contents::kUndefined); }

void HostMemoryFree(void* block) {
  if (block == nullptr) return;
  auto* bytes = static_cast<uint8_t*>(block);
  uint8_t* start = bytes - bytes[-1];
  int64_t size = 0;
  std::memcpy(&size, start, sizeof size);
  std::free(start);
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  CountBytes(-size);
}

int64_t HostLiveBlockCount() { return liveBlocks; }

int64_t HostLiveBlockBytes() { return liveBytes; }

int64_t HostTakePeakBlockBytes() { return peakBytes.exchange(liveBytes); }

}  // namespace kov
