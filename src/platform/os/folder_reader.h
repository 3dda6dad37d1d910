#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/api/file_descriptor.h"

namespace kov::pat {

// The folder itself and its parent. No other name can lead out of a folder, since none can hold a separator: "a..b"
// is an entry like any other, which a walk takes and a removal deletes.
inline bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

// Whether an entry of `folder`, as statx described it, is the root of a mounted file system or of a bind mount. What
// lies below it belongs to another tree, which a walk must not enter.
inline bool IsMountRoot(int folder, const struct statx& entry) {
  if ((entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
    return (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  struct stat parent {};
  return fstat(folder, &parent) == 0 && makedev(entry.stx_dev_major, entry.stx_dev_minor) != parent.st_dev;
}

// The names in a folder, "." and ".." among them, in the order of the file system.
class FolderReader {
 public:
  // Opens `path` as openat() does with these further flags.
  FolderReader(int parent, const char* path, int flags) {
    FileDescriptor folder(openat(parent, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags));
    if (folder) stream_.reset(fdopendir(folder.Get()));
    if (stream_) folder.Release();
  }

  // The other members need an open folder.
  bool IsOpen() const { return stream_ != nullptr; }
  int Descriptor() const { return dirfd(stream_.get()); }

  // Nothing at the end and after an error; ReachedEnd tells which.
  std::optional<std::string> Next() {
    errno = 0;
    const dirent* entry = readdir(stream_.get());
    reachedEnd_ = entry == nullptr && errno == 0;
    return entry != nullptr ? std::optional<std::string>(entry->d_name) : std::nullopt;
  }
  bool ReachedEnd() const { return reachedEnd_; }

 private:
  struct Closer {
    void operator()(DIR* stream) const { closedir(stream); }
  };

  std::unique_ptr<DIR, Closer> stream_;
  bool reachedEnd_ = false;
};

}  // namespace kov::pat
