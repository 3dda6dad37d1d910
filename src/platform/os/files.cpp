#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

namespace kov::pat {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameAttempts = 1000;
constexpr int kOpenWithoutSideEffects = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

bool WriteAll(const FileDescriptor& file, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(file.Get(), bytes.data(), bytes.size()));
    if (count <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(count));
  }
  return true;
}

FileStatus WriteInPlace(const fs::path& path, std::span<const uint8_t> bytes) {
  FileDescriptor file(open(path.c_str(), O_WRONLY | kOpenWithoutSideEffects));
  // Only the opening must not wait; the writing may.
  if (!file || fcntl(file.Get(), F_SETFL, 0) != 0) return FileStatus::kCannotOpen;
  return WriteAll(file, bytes) && file.Close() ? FileStatus::kOk : FileStatus::kTransferFailed;
}

// The name that a chain of symbolic links ends in, whether or not a file of that name exists.
std::optional<fs::path> FollowLinks(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code notALink;
    const fs::path target = fs::read_symlink(path, notALink);
    if (notALink) return path;
    path = path.parent_path() / target;
  }
  return std::nullopt;
}

// Makes a rename durable. Not every file system can, and the file is in place either way, so failure is no error.
void SyncFolder(const fs::path& folder) {
  const FileDescriptor handle(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle) fsync(handle.Get());
}

// A new file that is removed again unless it has taken the place of its target.
class SiblingFile {
 public:
  SiblingFile(const fs::path& target, mode_t mode) : target_(target) {
    static std::atomic<uint64_t> serial{0};
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
      const std::string name = ".kov-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
      const fs::path candidate = target.parent_path() / name;
      file_ = FileDescriptor(open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      if (file_) path_ = candidate;
      if (file_ || errno != EEXIST) break;
    }
  }
  ~SiblingFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  SiblingFile(const SiblingFile&) = delete;
  SiblingFile& operator=(const SiblingFile&) = delete;

  const FileDescriptor& File() const { return file_; }

  // As far as this process and the file system allow: only root may give a file away, and a memory stick has no modes.
  void TakeOwnerAndPermissions(const struct stat& old) {
    constexpr auto kSameOwner = static_cast<uid_t>(-1);
    if (fchown(file_.Get(), old.st_uid, old.st_gid) != 0) std::ignore = fchown(file_.Get(), kSameOwner, old.st_gid);
    fchmod(file_.Get(), old.st_mode & ACCESSPERMS);
  }

  bool ReplaceTarget() {
    if (fsync(file_.Get()) != 0 || !file_.Close() || std::rename(path_.c_str(), target_.c_str()) != 0) return false;
    path_.clear();
    SyncFolder(target_.parent_path());
    return true;
  }

 private:
  fs::path target_;
  fs::path path_;
  FileDescriptor file_;
};

}  // namespace

RegularFile OpenRegularFile(const fs::path& path) {
  // Looking first spares devices the opening, which some of them act on.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {errno == ENOENT ? FileStatus::kMissing : FileStatus::kCannotOpen};
  if (!S_ISREG(info.st_mode)) return {FileStatus::kCannotOpen};

  FileDescriptor file(open(path.c_str(), O_RDONLY | kOpenWithoutSideEffects));
  if (!file || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {FileStatus::kCannotOpen};
  return {FileStatus::kOk, std::move(file), info.st_size};
}

int64_t ReadFileAt(const RegularFile& file, int64_t offset, std::span<uint8_t> bytes) {
  int64_t done = 0;
  while (done < std::ssize(bytes)) {
    const std::span<uint8_t> rest = bytes.subspan(done);
    const ssize_t count = TEMP_FAILURE_RETRY(pread(file.descriptor.Get(), rest.data(), rest.size(), offset + done));
    if (count < 0) return -1;
    if (count == 0) break;
    done += count;
  }
  return done;
}

FileContents ReadRegularFile(const fs::path& path, size_t maxBytes) {
  const RegularFile file = OpenRegularFile(path);
  if (file.status != FileStatus::kOk) return {file.status};
  if (static_cast<size_t>(file.size) > maxBytes) return {FileStatus::kCannotOpen};

  std::vector<uint8_t> bytes(file.size);
  const int64_t count = ReadFileAt(file, 0, bytes);
  if (count < 0) return {FileStatus::kTransferFailed};
  bytes.resize(count);
  return {FileStatus::kOk, std::move(bytes)};
}

FileStatus ReplaceFile(const fs::path& path, std::span<const uint8_t> bytes) {
  struct stat old {};
  const bool exists = stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return FileStatus::kCannotOpen;
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(path, bytes);
  if (exists && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return FileStatus::kCannotOpen;

  const std::optional<fs::path> target = FollowLinks(path);
  if (!target || !target->has_filename()) return FileStatus::kCannotOpen;
  SiblingFile sibling(*target, exists ? S_IRUSR | S_IWUSR : DEFFILEMODE);
  if (!sibling.File()) return FileStatus::kCannotOpen;
  if (exists) sibling.TakeOwnerAndPermissions(old);
  return WriteAll(sibling.File(), bytes) && sibling.ReplaceTarget() ? FileStatus::kOk : FileStatus::kTransferFailed;
}

}  // namespace kov::pat
