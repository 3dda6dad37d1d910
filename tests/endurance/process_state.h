// What this process holds, as the system sees it.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace kov::test {

// A sanitizer holds freed memory back, and looks for leaks itself.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerOwnsHeap = true;
#else
inline constexpr bool kSanitizerOwnsHeap = false;
#endif

// In bytes.
struct MemoryUse {
  int64_t heap = 0;  // allocated and not freed
  int64_t resident = 0;
};

inline MemoryUse MeasureMemory() {
  int64_t mappedPages = 0;
  int64_t residentPages = 0;
  std::ifstream("/proc/self/statm") >> mappedPages >> residentPages;
  const struct mallinfo2 heap = mallinfo2();
  return {static_cast<int64_t>(heap.uordblks + heap.hblkhd), residentPages * sysconf(_SC_PAGESIZE)};
}

inline std::set<std::string> OpenFiles() {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    files.insert(entry.path().filename().string() + " " + read_symlink(entry).string());
  }
  return files;
}

inline int64_t ThreadCount() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

}  // namespace kov::test
