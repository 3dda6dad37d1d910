// Open files that a forked child closes at once.
#pragma once

#include <pthread.h>

#include <mutex>
#include <unordered_set>

#include "host/api/file_descriptor.h"

namespace kov {

// A lock belongs to the open file, which a forked child shares: the child would keep it for as long as it lives, also
// after its parent has let go of it or died. So the child lets go of these files at once, which it may: only the
// thread that forked lives in it, and no other thread's file can be in use there.
class FilesClosedInChildren {
 public:
  static FilesClosedInChildren& Get() {
    static FilesClosedInChildren* const files = [] {
      auto* created =
          new FilesClosedInChildren;  // never destroyed: threads may still hold files while the process ends
      pthread_atfork([] { Get().mutex_.lock(); }, [] { Get().mutex_.unlock(); }, [] { Get().LetGoInChild(); });
      return created;
    }();
    return *files;
  }

  // Opening and noting the file are one step for a fork, so that no child can inherit a file that it does not know.
  // `open` returns the new file; errno stays as it left it.
  template <typename Opening>
  void Open(FileDescriptor& file, const Opening& open) {
    const std::lock_guard guard(mutex_);
    file = open();
    if (file) files_.insert(&file);
  }

  // Before the file is closed, after which its number may name another.
  void Remove(FileDescriptor* file) {
    const std::lock_guard guard(mutex_);
    files_.erase(file);
  }

 private:
  FilesClosedInChildren() = default;

  // The mutex is still held for the child.
  void LetGoInChild() {
    for (FileDescriptor* file : files_) file->Close();
    files_.clear();
    mutex_.unlock();
  }

  std::mutex mutex_;
  std::unordered_set<FileDescriptor*> files_;
};

}  // namespace kov
