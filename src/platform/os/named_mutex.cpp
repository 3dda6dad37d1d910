#include "platform/os/named_mutex.h"

#include <map>
#include <string>
#include <utility>

#include "platform/os/file_lock.h"
#include "platform/os/store_folders.h"

namespace kov::pat {
namespace {

// The locks of one thread. The number of owners of each is its recursion count.
class ThreadLocks {
 public:
  ~ThreadLocks() {
    for (const auto& [file, entry] : locks_) {
      if (const auto abandoned = entry.lock()) abandoned->Release();
    }
  }

  std::shared_ptr<FileLock> Acquire(const std::filesystem::path& file) {
    std::shared_ptr<FileLock> lock = locks_[file].lock();
    if (!lock || !lock->IsHeld()) locks_[file] = lock = std::make_shared<FileLock>(file, LockWait::kForever);
    return lock->IsHeld() ? lock : nullptr;
  }

 private:
  std::map<std::filesystem::path, std::weak_ptr<FileLock>> locks_;
};

}  // namespace

bool NamedMutex::Lock(std::string_view name) {
  if (lock_ || name.empty() || name.find('/') != std::string_view::npos) return false;
  const std::filesystem::path folder = RuntimeFolder(StoreScope::kUser);
  if (!MakePrivateFolder(folder)) return false;

  thread_local ThreadLocks locks;
  lock_ = locks.Acquire(folder / (std::string(name) + ".mutex"));
  return lock_ != nullptr;
}

bool NamedMutex::Unlock() { return std::exchange(lock_, nullptr) != nullptr; }

}  // namespace kov::pat
