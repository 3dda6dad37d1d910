#include "platform/os/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace kov::pat {
namespace {

// Whoever can open the file can hold the lock for ever, so others may not even read it.
constexpr mode_t kLockFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;

}  // namespace

FileLock::FileLock(const std::filesystem::path& file)
    : file_(open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kLockFileMode)), holder_(getpid()) {
  if (file_ && TEMP_FAILURE_RETRY(flock(file_.Get(), LOCK_EX)) != 0) file_.Close();
}

bool FileLock::IsHeld() const { return file_ && holder_ == getpid(); }

void FileLock::Release() {
  // Closing alone would leave the lock with any child that was forked meanwhile.
  if (IsHeld()) flock(file_.Get(), LOCK_UN);
  file_.Close();
}

}  // namespace kov::pat
