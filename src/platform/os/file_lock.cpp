#include "platform/os/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/api/file_turns.h"
#include "host/api/files_closed_in_children.h"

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

}  // namespace

FileLock::FileLock(const std::filesystem::path& file, LockWait wait) {
  FilesClosedInChildren::Get().Open(file_, [&] { return OpenLockFile(file); });
  if (!file_) return;
  const bool held = wait == LockWait::kForever ? TEMP_FAILURE_RETRY(flock(file_.Get(), LOCK_EX)) == 0
                                               : TakeTurn(file_.Get(), TurnKind::kExclusive) == TurnState::kHeld;
  if (!held) Release();
}

void FileLock::Release() {
  if (!file_) return;
  FilesClosedInChildren::Get().Remove(&file_);
  // A child made by a bare system call, which runs no fork handlers, would otherwise keep the lock.
  flock(file_.Get(), LOCK_UN);
  file_.Close();
}

}  // namespace kov::pat
