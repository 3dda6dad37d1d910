#pragma once

#include <filesystem>

#include "host/api/file_descriptor.h"

namespace kov::pat {

enum class LockWait {
  kBounded,  // as long as kLongestTurnWait: a holder that is stopped, or keeps the lock, makes the caller fail
  kForever,
};

// An exclusive lock among all threads and processes that name the same file. The system frees it when its holder dies;
// a child that the holder forks holds nothing.
class FileLock {
 public:
  // Creates the file if need be and waits for the lock. A symbolic link is refused. A file that the caller may read is
  // enough; a new one may be opened by its owner and its group, as far as the umask allows.
  FileLock(const std::filesystem::path& file, LockWait wait);
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // False in a child that was forked while the lock was held.
  bool IsHeld() const { return static_cast<bool>(file_); }
  void Release();

 private:
  FileDescriptor file_;
};

}  // namespace kov::pat
