#include "config/folders/directory_removal.h"

#include <sys/stat.h>

#include "config/folders/native_path.h"
#include "platform/os/folder_reader.h"

namespace kov::pat {
namespace {

constexpr int kMaxDepth = 1000;  // bounds the recursion

// Works through descriptors of open folders only, so that swapping a folder for a link cannot lead it elsewhere.
class TreeRemover {
 public:
  explicit TreeRemover(bool takeReadOnlyFiles) : takeReadOnlyFiles_(takeReadOnlyFiles) {}

  bool RemoveFolder(int parent, const char* name, int depth) const {
    return depth < kMaxDepth && EmptyFolder(parent, name, depth) && unlinkat(parent, name, AT_REMOVEDIR) == 0;
  }

 private:
  bool EmptyFolder(int parent, const char* name, int depth) const {
    FolderReader folder(parent, name, O_NOFOLLOW);
    if (!folder.IsOpen()) return false;
    while (const std::optional<std::string> entry = folder.Next()) {
      if (!IsDotName(*entry) && !RemoveEntry(folder.Descriptor(), entry->c_str(), depth + 1)) return false;
    }
    return folder.ReachedEnd();
  }

  // A mount point goes as a link does, if it can: the system refuses while something is mounted there.
  bool RemoveEntry(int folder, const char* name, int depth) const {
    struct statx info {};
    if (statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE, &info) != 0) return false;
    if (S_ISDIR(info.stx_mode) && IsMountRoot(folder, info)) return unlinkat(folder, name, AT_REMOVEDIR) == 0;
    if (S_ISDIR(info.stx_mode)) return RemoveFolder(folder, name, depth);
    return (takeReadOnlyFiles_ || (info.stx_mode & S_IWUSR) != 0) && unlinkat(folder, name, 0) == 0;
  }

  bool takeReadOnlyFiles_;
};

}  // namespace

std::optional<std::filesystem::path> RemovableFolderPath(const wchar_t* folder) {
  // A trailing separator would also make the system follow a link.
  const std::filesystem::path path = WithoutTrailingSeparators(NativePath(folder));
  if (!path.has_filename() || IsDotName(path.filename().native())) return std::nullopt;
  return path;
}

bool RemoveDirectoryTree(const wchar_t* folder) { return RemoveDirectoryTreeEx(folder, 0); }

bool RemoveDirectoryTreeEx(const wchar_t* folder, uint8_t resetAttributes) {
  const std::optional<std::filesystem::path> path = RemovableFolderPath(folder);
  return path && TreeRemover(resetAttributes == kResetAttributes).RemoveFolder(AT_FDCWD, path->c_str(), 0);
}

}  // namespace kov::pat
