#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "host/api/utf8.h"
#include "platform/os/folder_reader.h"
#include "platform/os/name_hash.h"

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

// A temporary file's name is a prefix made from its target's name, then "<pid>-<n>" of its writer, then the suffix,
// and never longer than the longest name that a file system takes.
constexpr std::string_view kTemporaryMark = ".kov-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kMaxWriterBytes =
    (std::numeric_limits<pid_t>::digits10 + 1) + 1 + (std::numeric_limits<uint64_t>::digits10 + 1);
constexpr size_t kMaxPrefixBytes = NAME_MAX - kMaxWriterBytes - kTemporarySuffix.size();
constexpr size_t kNameHashDigits = 16;

// ".<name>.kov-" where that leaves room for the longest writer; otherwise the name is cut before a character, and
// "~" with the hash of the whole name in 16 hex digits tells targets apart that begin alike.
std::string TemporaryPrefix(const fs::path& target) {
  const std::string name = target.filename().string();
  if (1 + name.size() + kTemporaryMark.size() <= kMaxPrefixBytes) return "." + name + std::string(kTemporaryMark);

  char hash[kNameHashDigits + 1] = {};
  // Any writer of the target may sweep another's files, so the hash must not change between processes or versions.
  std::snprintf(hash, sizeof hash, "%016" PRIx64, HashName(name, [](char byte) { return static_cast<uint8_t>(byte); }));
  size_t kept = kMaxPrefixBytes - 1 - (1 + kNameHashDigits) - kTemporaryMark.size();
  while (kept > 0 && IsUtf8Continuation(name[kept])) --kept;
  return "." + name.substr(0, kept) + "~" + hash + std::string(kTemporaryMark);
}

bool IsDecimal(std::string_view digits) {
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only names that a writer of the target can have given: the prefix, "<pid>-<n>" and the suffix.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size() + kTemporarySuffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view writer = name.substr(prefix.size(), name.size() - prefix.size() - kTemporarySuffix.size());
  const size_t dash = writer.find('-');
  return dash != std::string_view::npos && IsDecimal(writer.substr(0, dash)) && IsDecimal(writer.substr(dash + 1));
}

// A new file that never outlives its writer in the folder. Where the file system can, it has no name until it is
// complete, and then only for as long as it takes to rename it. Its writer holds a lock on it meanwhile, by which
// RemoveAbandoned tells that a file with a name is no longer being written.
class SiblingFile {
 public:
  SiblingFile(const fs::path& target, mode_t mode) : target_(target) {
    file_ = FileDescriptor(open(Folder().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!file_) CreateNamed(mode);
    if (file_ && flock(file_.Get(), LOCK_EX | LOCK_NB) != 0) file_.Close();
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
    if (fsync(file_.Get()) != 0 || (path_.empty() && !LinkNamed())) return false;
    if (std::rename(path_.c_str(), target_.c_str()) != 0) return false;
    path_.clear();
    SyncFolder(Folder());
    return file_.Close();
  }

  // Removes the temporary files beside `target` whose writers are gone.
  static void RemoveAbandoned(const fs::path& target) {
    FolderReader folder(AT_FDCWD, target.parent_path().empty() ? "." : target.parent_path().c_str(), 0);
    if (!folder.IsOpen()) return;
    const std::string prefix = TemporaryPrefix(target);
    while (const std::optional<std::string> name = folder.Next()) {
      if (!IsTemporaryName(*name, prefix)) continue;
      const FileDescriptor file(
          openat(folder.Descriptor(), name->c_str(), O_RDONLY | O_NOFOLLOW | kOpenWithoutSideEffects));
      if (file && flock(file.Get(), LOCK_EX | LOCK_NB) == 0) unlinkat(folder.Descriptor(), name->c_str(), 0);
    }
  }

 private:
  fs::path Folder() const { return target_.parent_path().empty() ? fs::path(".") : target_.parent_path(); }

  // Tries names until one is new. `make` creates the file of the name, or fails with EEXIST if there is one.
  template <typename Make>
  bool Name(const Make& make) {
    static std::atomic<uint64_t> serial{0};
    const std::string prefix = TemporaryPrefix(target_) + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
      const fs::path candidate =
          target_.parent_path() / (prefix + std::to_string(serial++) + std::string(kTemporarySuffix));
      if (make(candidate)) {
        path_ = candidate;
        return true;
      }
      if (errno != EEXIST) break;
    }
    return false;
  }

  void CreateNamed(mode_t mode) {
    Name([&](const fs::path& candidate) {
      file_ = FileDescriptor(open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      return static_cast<bool>(file_);
    });
  }

  bool LinkNamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
    return Name([&](const fs::path& candidate) {
      return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
             (errno != EEXIST && linkat(file_.Get(), "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0);
    });
  }

  fs::path target_;
  fs::path path_;  // empty while the file has no name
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
  SiblingFile::RemoveAbandoned(*target);
  return WriteAll(sibling.File(), bytes) && sibling.ReplaceTarget() ? FileStatus::kOk : FileStatus::kTransferFailed;
}

}  // namespace kov::pat
