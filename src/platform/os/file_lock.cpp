#include "platform/os/file_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "host/api/file_turns.h"

namespace kov::pat {
namespace {

// Whoever can open the file can hold the lock for ever, so others may not even read it. The umask applies, as it does
// to the files that the lock guards.
constexpr mode_t kLockFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;
constexpr int kLockFileFlags = O_NOFOLLOW | O_CLOEXEC;

// For writing where that is allowed, since some network file systems lock only such files; otherwise for reading,
// which is all that a lock needs here. So a member of the group may lock a file that the usual umask left 0640.
FileDescriptor OpenLockFile(const std::filesystem::path& path) {
  FileDescriptor file(open(path.c_str(), O_RDWR | O_CREAT | kLockFileFlags, kLockFileMode));
  if (!file && errno == EACCES) file = FileDescriptor(open(path.c_str(), O_RDONLY | kLockFileFlags));
  return file;
}

// A lock belongs to the open file, which a forked child shares. The child lets go of every lock at once, so that a
// holder that ends, or is killed, frees its locks as the system promises, however long its children live.
class LiveLocks {
 public:
  static LiveLocks& Get() {
    static LiveLocks* const locks = [] {
      auto* created = new LiveLocks;  // never destroyed: threads may still hold locks while the process ends
      pthread_atfork([] { Get().mutex_.lock(); }, [] { Get().mutex_.unlock(); }, [] { Get().LetGoInChild(); });
      return created;
    }();
    return *locks;
  }

  // Opening and noting the file are one step for a fork, so that no child can inherit a file that it does not know.
  void Open(FileDescriptor& file, const std::filesystem::path& path) {
    const std::lock_guard guard(mutex_);
    file = OpenLockFile(path);
    if (file) files_.insert(&file);
  }

  void Remove(FileDescriptor* file) {
    const std::lock_guard guard(mutex_);
    files_.erase(file);
  }

 private:
  LiveLocks() = default;

  // Only the forking thread lives in the child, and the mutex is still held for it.
  void LetGoInChild() {
    for (FileDescriptor* file : files_) file->Close();
    files_.clear();
    mutex_.unlock();
  }

  std::mutex mutex_;
  std::unordered_set<FileDescriptor*> files_;
};

}  // namespace

FileLock::FileLock(const std::filesystem::path& file, LockWait wait) {
  LiveLocks::Get().Open(file_, file);
  if (!file_) return;
  const bool held = wait == LockWait::kForever ? TEMP_FAILURE_RETRY(flock(file_.Get(), LOCK_EX)) == 0
                                               : TakeTurn(file_.Get(), TurnKind::kExclusive) == TurnState::kHeld;
  if (!held) Release();
}

void FileLock::Release() {
  if (!file_) return;
  LiveLocks::Get().Remove(&file_);
  // A child made by a bare system call, which runs no fork handlers, would otherwise keep the lock.
  flock(file_.Get(), LOCK_UN);
  file_.Close();
}

}  // namespace kov::pat
