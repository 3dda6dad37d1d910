#include "host/images/file_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/api/file_descriptor.h"
#include "host/api/file_turns.h"
#include "host/api/files_closed_in_children.h"
#include "host/api/name_hash.h"
#include "host/api/utf8.h"
#include "host/runtime/service.h"

namespace kov::host {
namespace {

namespace fs = std::filesystem;

constexpr int kOpenWithoutSideEffects = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr int kMaxLinkHops = 40;

constexpr const wchar_t* kCannotOpen = L"The image file cannot be opened.";
constexpr const wchar_t* kCannotCreate = L"The image file cannot be created.";
constexpr const wchar_t* kCannotWrite = L"The image file cannot be written.";
constexpr const wchar_t* kInUse = L"The image file is in use by another program.";

void RequireOfFile(bool condition, const wchar_t* message) { Require(condition, message, ErrorCode::kFileAccess); }

bool IsSameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool WriteAll(int file, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(file, bytes.data(), bytes.size()));
    if (count <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(count));
  }
  return true;
}

bool WriteAllAt(int file, std::span<const uint8_t> bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(pwrite(file, bytes.data(), bytes.size(), offset));
    if (count <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(count));
    offset += count;
  }
  return true;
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

fs::path FolderOf(const fs::path& target) {
  return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// A level of the system's protection of files in sticky folders, "protected_regular" or "protected_fifos": 0 off,
// 1 in folders that anyone may write, 2 also in those that their group may. Where it cannot be read it is taken to be
// on, as it is by default.
int StickyProtection(const char* setting) {
  const FileDescriptor file(open((std::string("/proc/sys/fs/") + setting).c_str(), O_RDONLY | O_CLOEXEC));
  char text[8] = {};
  if (!file || read(file.Get(), text, sizeof text - 1) <= 0) return 1;
  return std::atoi(text);
}

// Whether the system refuses to create the name of this existing regular file or pipe, as it does where another user
// may have put it there, in a sticky folder that others may write, to be handed what is meant for a new file: such a
// file belongs neither to the caller nor to the folder's owner. A save writes into it no more than a shell would.
bool IsPlantedInStickyFolder(const fs::path& target, const struct stat& file) {
  if (!S_ISREG(file.st_mode) && !S_ISFIFO(file.st_mode)) return false;
  struct stat folder {};
  if (stat(FolderOf(target).c_str(), &folder) != 0) return true;
  if ((folder.st_mode & S_ISVTX) == 0 || file.st_uid == folder.st_uid || file.st_uid == geteuid()) return false;
  const int level = StickyProtection(S_ISREG(file.st_mode) ? "protected_regular" : "protected_fifos");
  return (level >= 1 && (folder.st_mode & S_IWOTH) != 0) || (level >= 2 && (folder.st_mode & S_IWGRP) != 0);
}

// For a device or a pipe. Only the opening must not wait; the writing may.
ReplaceStatus WriteToStream(const fs::path& path, const struct stat& seen, std::span<const uint8_t> bytes) {
  const std::optional<fs::path> target = FollowLinks(path);
  // Opening a pipe tells its reader, so the name is judged before.
  if (!target || IsPlantedInStickyFolder(*target, seen)) return ReplaceStatus::kCannotOpen;
  FileDescriptor file(open(path.c_str(), O_WRONLY | kOpenWithoutSideEffects));
  struct stat opened {};
  if (!file || fstat(file.Get(), &opened) != 0 || IsPlantedInStickyFolder(*target, opened) ||
      fcntl(file.Get(), F_SETFL, 0) != 0) {
    return ReplaceStatus::kCannotOpen;
  }
  return WriteAll(file.Get(), bytes) && file.Close() ? ReplaceStatus::kOk : ReplaceStatus::kTransferFailed;
}

// Makes room for `size` bytes before any old byte is overwritten, so that a full disk leaves the old content whole.
// Where the file system cannot reserve, the bytes beyond the old end go first, which need the only new space.
bool ReserveAndWriteTail(int file, std::span<const uint8_t> bytes, off_t oldSize) {
  const auto size = static_cast<off_t>(bytes.size());
  if (size > 0 && fallocate(file, 0, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) return false;
  return size <= oldSize || WriteAllAt(file, bytes.subspan(static_cast<size_t>(oldSize)), oldSize);
}

// Makes a rename durable. Not every file system can, and the file is in place either way, so failure is no error.
void SyncFolder(const fs::path& folder) {
  const FileDescriptor handle(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle) fsync(handle.Get());
}

// The names of a file's extended attributes, ACLs among them. None where the file system has none.
std::optional<std::set<std::string>> AttributeNames(int file) {
  for (;;) {
    const ssize_t size = flistxattr(file, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? std::optional(std::set<std::string>()) : std::nullopt;
    std::vector<char> list(static_cast<size_t>(size));
    const ssize_t listed = flistxattr(file, list.data(), list.size());
    if (listed < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (listed < 0) return std::nullopt;
    // Each name ends in a zero.
    std::set<std::string> names;
    for (const char* name = list.data(); name < list.data() + listed; name += std::strlen(name) + 1)
      names.emplace(name);
    return names;
  }
}

std::optional<std::vector<char>> AttributeValue(int file, const std::string& name) {
  for (;;) {
    const ssize_t size = fgetxattr(file, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> value(static_cast<size_t>(size));
    const ssize_t read = fgetxattr(file, name.c_str(), value.data(), value.size());
    if (read < 0 && errno == ERANGE) continue;
    if (read < 0) return std::nullopt;
    value.resize(static_cast<size_t>(read));
    return value;
  }
}

// The capability of a program, which the system takes from a file whenever it is written.
constexpr const char* kCapabilityAttribute = "security.capability";

std::optional<std::vector<char>> Capability(int file) { return AttributeValue(file, kCapabilityAttribute); }

// A write clears the set-id bits, unless the writer may keep them, and a capability, whoever writes. Both go back once
// the content is in, where the writer may give them. False where it may not.
bool PutBackWhatWritingClears(int file, mode_t mode, const std::optional<std::vector<char>>& capability) {
  if ((mode & (S_ISUID | S_ISGID)) != 0 && fchmod(file, mode & ALLPERMS) != 0) return false;
  return !capability || fsetxattr(file, kCapabilityAttribute, capability->data(), capability->size(), 0) == 0;
}

// Gives `copy` the extended attributes of `original` and no others, such as those that a folder's default ACL gave it.
bool CopyAttributes(int original, int copy) {
  const auto wanted = AttributeNames(original);
  const auto present = AttributeNames(copy);
  if (!wanted || !present) return false;
  for (const std::string& name : *present) {
    if (!wanted->contains(name) && fremovexattr(copy, name.c_str()) != 0) return false;
  }
  for (const std::string& name : *wanted) {
    const auto value = AttributeValue(original, name);
    if (!value || fsetxattr(copy, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return AttributeNames(copy) == wanted;
}

// A temporary file's name is a prefix made from its target's name, then the number of a slot, in decimals without
// leading zeros, then the suffix, and never longer than the longest name that a file system takes. A writer takes the
// first slot that is free, so the names that the writers of a target can leave are few, and known without looking
// through the folder.
constexpr std::string_view kShortMark = ".kov-";
constexpr std::string_view kLongMark = ".kov~";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr int kSlotCount = 1000;
constexpr size_t kMaxSlotDigits = 3;
static_assert(kSlotCount - 1 < 1000 && kSlotCount - 1 >= 100, "kMaxSlotDigits is the length of the last slot");
constexpr size_t kMaxPrefixBytes = NAME_MAX - kMaxSlotDigits - kTemporarySuffix.size();
constexpr size_t kNameHashDigits = 16;
// A writer that finds a slot taken and a file in it that it cannot remove tries the next, at most this often.
constexpr int kMaxNameAttempts = 2 * kSlotCount;
// A sweep ends after this many free slots in a row. A slot was taken only while every slot before it was, so a file
// beyond them can only have been left by more writers of the target at once.
constexpr int kFreeSlotsThatEndASweep = 64;

// ".<name>.kov-" where that leaves room for the longest slot; otherwise the name is cut before a character, and "~"
// with the hash of the whole name in 16 hex digits tells targets apart that begin alike. That form ends in ".kov~",
// so that no name, however it is made, can have the prefix of another.
std::string TemporaryPrefix(const fs::path& target) {
  const std::string name = target.filename().string();
  if (1 + name.size() + kShortMark.size() <= kMaxPrefixBytes) return "." + name + std::string(kShortMark);

  char hash[kNameHashDigits + 1] = {};
  // Any writer of the target may sweep another's files, so the hash must not change between processes or versions.
  std::snprintf(hash, sizeof hash, "%016" PRIx64, HashName(name, [](char byte) { return static_cast<uint8_t>(byte); }));
  size_t kept = kMaxPrefixBytes - 1 - (1 + kNameHashDigits) - kLongMark.size();
  while (kept > 0 && IsUtf8Continuation(name[kept])) --kept;
  return "." + name.substr(0, kept) + "~" + hash + std::string(kLongMark);
}

std::string TemporaryName(const std::string& prefix, int slot) {
  return prefix + std::to_string(slot) + std::string(kTemporarySuffix);
}

enum class Slot { kFree, kFreed, kTaken };

// Removes a temporary file that its writer no longer holds, and tells whether its slot is free. Only a regular file is
// opened, never waiting, and only the file that was locked loses its name.
Slot FreeSlot(int folder, const std::string& name) {
  struct stat seen {};
  if (fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Slot::kFree : Slot::kTaken;
  if (!S_ISREG(seen.st_mode)) return Slot::kTaken;
  const FileDescriptor file(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenWithoutSideEffects));
  struct stat opened {};
  if (!file || fstat(file.Get(), &opened) != 0 || !IsSameFile(seen, opened)) return Slot::kTaken;
  if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return Slot::kTaken;
  if (fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !IsSameFile(seen, opened)) return Slot::kTaken;
  return unlinkat(folder, name.c_str(), 0) == 0 ? Slot::kFreed : Slot::kTaken;
}

// Removes the temporary files beside `target` whose writers are gone.
void RemoveAbandoned(const fs::path& target, const fs::path& folder) {
  const FileDescriptor handle(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle) return;
  const std::string prefix = TemporaryPrefix(target);
  for (int slot = 0, freeInARow = 0; slot < kSlotCount && freeInARow < kFreeSlotsThatEndASweep; ++slot)
    freeInARow = FreeSlot(handle.Get(), TemporaryName(prefix, slot)) == Slot::kFree ? freeInARow + 1 : 0;
}

// Takes the lock that tells a sweep that a file is still being written. Where the file system has no locks, as some
// network shares, no sweep can take the file either, so it is as safe. False only where another process holds it.
bool LockAsWritten(int file) { return flock(file, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

// A new file beside a target that never outlives its writer in the folder. Where the file system can, it has no name
// until it is complete, and then only for as long as it takes to rename it. Its writer holds a lock on it whenever it
// has a name, by which a sweep tells that it is still being written.
class SiblingFile {
 public:
  SiblingFile(const fs::path& target, const fs::path& folder, mode_t mode) : target_(target), folder_(folder) {
    file_ = FileDescriptor(open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file_ && !LockAsWritten(file_.Get())) file_.Close();
    if (!file_) CreateNamed(mode);
  }
  ~SiblingFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  SiblingFile(const SiblingFile&) = delete;
  SiblingFile& operator=(const SiblingFile&) = delete;

  int File() const { return file_.Get(); }
  bool IsOpen() const { return static_cast<bool>(file_); }

  // Whether the file could be made the equal of the old one, as far as anyone can see but by its content and its
  // number: only root may give a file away, and only a member may give it a group. A memory stick has no modes and
  // no attributes, so its files are all alike.
  bool TakeIdentity(int old, const struct stat& info) {
    constexpr auto kSameOwner = static_cast<uid_t>(-1);
    if (fchown(file_.Get(), info.st_uid, info.st_gid) != 0) std::ignore = fchown(file_.Get(), kSameOwner, info.st_gid);
    const bool attributes = CopyAttributes(old, file_.Get());
    // After the owner, whose change clears the set-id bits, and after the ACL, which sets the group's bits.
    fchmod(file_.Get(), info.st_mode & ALLPERMS);
    struct stat now {};
    return attributes && fstat(file_.Get(), &now) == 0 && now.st_uid == info.st_uid && now.st_gid == info.st_gid &&
           (now.st_mode & ALLPERMS) == (info.st_mode & ALLPERMS);
  }

  // False where the rename was refused, which leaves the target as it was.
  bool ReplaceTarget(int& error) {
    error = 0;
    if (fsync(file_.Get()) != 0 || (path_.empty() && !LinkNamed())) return false;
    if (std::rename(path_.c_str(), target_.c_str()) != 0) {
      error = errno;
      return false;
    }
    path_.clear();
    SyncFolder(folder_);
    return file_.Close();
  }

 private:
  // Gives the file the name of the first free slot, freeing those whose writers are gone on the way. `make` gives the
  // name to the file, or fails with EEXIST if it is taken.
  template <typename Make>
  bool Name(const Make& make) {
    const FileDescriptor folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return false;
    const std::string prefix = TemporaryPrefix(target_);
    for (int slot = 0, attempt = 0; slot < kSlotCount && attempt < kMaxNameAttempts; ++attempt) {
      const std::string name = TemporaryName(prefix, slot);
      if (make(folder_ / name)) {
        path_ = folder_ / name;
        return true;
      }
      if (errno != EEXIST) break;
      if (FreeSlot(folder.Get(), name) == Slot::kTaken) ++slot;
    }
    return false;
  }

  // A named file can be seen before it is locked. A sweep that took it in that moment has removed it, or holds it,
  // so the writer tries another name until it holds the file that still bears its name.
  void CreateNamed(mode_t mode) {
    Name([&](const fs::path& candidate) {
      file_ = FileDescriptor(open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      if (!file_) return false;
      struct stat created {};
      struct stat named {};
      if (LockAsWritten(file_.Get()) && fstat(file_.Get(), &created) == 0 && lstat(candidate.c_str(), &named) == 0 &&
          IsSameFile(created, named)) {
        return true;
      }
      file_.Close();
      errno = EEXIST;
      return false;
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
  fs::path folder_;
  fs::path path_;  // empty while the file has no name
  FileDescriptor file_;
};

// The file that a save writes in place, open for writing. A child forked meanwhile closes it at once: the save gives
// its turn back before it closes the file, but a saver killed before that would leave the turn with the child.
class FileInPlace {
 public:
  explicit FileInPlace(const fs::path& path) {
    FilesClosedInChildren::Get().Open(
        file_, [&] { return FileDescriptor(open(path.c_str(), O_WRONLY | kOpenWithoutSideEffects)); });
  }
  ~FileInPlace() { Close(); }
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;

  explicit operator bool() const { return static_cast<bool>(file_); }
  int Get() const { return file_.Get(); }

  bool Close() {
    if (file_) FilesClosedInChildren::Get().Remove(&file_);
    return file_.Close();
  }

 private:
  FileDescriptor file_;
};

// A save goes by what it sees of the file that the name gives: a look at it, and the file itself, open for reading,
// or only for writing where its owner may not read it.
struct OldFile {
  FileDescriptor file;
  struct stat info {};
};

enum class Look { kFound, kMissing, kRefused };

Look LookAt(const fs::path& target, OldFile& old) {
  old.file = FileDescriptor(open(target.c_str(), O_RDONLY | kOpenWithoutSideEffects));
  if (!old.file && errno == EACCES) old.file = FileDescriptor(open(target.c_str(), O_WRONLY | kOpenWithoutSideEffects));
  if (!old.file) return errno == ENOENT ? Look::kMissing : Look::kRefused;
  return fstat(old.file.Get(), &old.info) == 0 && S_ISREG(old.info.st_mode) ? Look::kFound : Look::kRefused;
}

// What a save did, or nothing where another writer's file took the name from the file that it looked at. Only that
// file is ever written in place, so that a save never writes into another writer's file; the save looks again.
using Attempt = std::optional<ReplaceStatus>;

// Writes the bytes into the file that was looked at, which so keeps everything but its content. Writers in place of
// one file take turns, and readers that hold it shared wait for them: by a lock on the file itself, which the system
// frees when its holder dies. Where the file system has no locks, as some network shares, they cannot.
Attempt WriteIntoFile(const fs::path& target, const OldFile& old, std::span<const uint8_t> bytes) {
  FileInPlace file(target);
  struct stat info {};
  if (!file) return errno == ENOENT ? std::nullopt : Attempt(ReplaceStatus::kCannotOpen);
  if (fstat(file.Get(), &info) != 0 || !IsSameFile(info, old.info)) return std::nullopt;
  if (fcntl(file.Get(), F_SETFL, 0) != 0) return ReplaceStatus::kCannotOpen;
  FileTurn turn(file.Get(), TurnKind::kExclusive);
  if (turn.IsBusy()) return ReplaceStatus::kBusy;
  // The size as the writer before this one left it.
  if (fstat(file.Get(), &info) != 0 || info.st_nlink == 0) return std::nullopt;
  const std::optional<std::vector<char>> capability = Capability(file.Get());
  if (!ReserveAndWriteTail(file.Get(), bytes, info.st_size)) {
    std::ignore = ftruncate(file.Get(), info.st_size);
    return ReplaceStatus::kTransferFailed;
  }
  const size_t overwritten = std::min(bytes.size(), static_cast<size_t>(info.st_size));
  const bool written = WriteAllAt(file.Get(), bytes.first(overwritten), 0) &&
                       ftruncate(file.Get(), static_cast<off_t>(bytes.size())) == 0;
  // Only a file's owner, or root, may give the bits back, and only root the capability.
  std::ignore = PutBackWhatWritingClears(file.Get(), info.st_mode, capability);
  const bool synced = written && fsync(file.Get()) == 0;
  turn.GiveBack();
  return synced && file.Close() ? ReplaceStatus::kOk : ReplaceStatus::kTransferFailed;
}

// Refusals of a rename that writing in place does not meet: a sticky folder, or a target that is a mount point.
bool IsRenameRefusal(int error) { return error == EPERM || error == EACCES || error == EBUSY; }

// A new file is written beside its target and renamed over it, and so is an old one that the copy can equal. Any other
// old file is written in place, where the mode of replacement allows.
//
// An old file that has lost its last name to another writer's rename since it was opened is still the one whose
// identity the save gives its copy, which then replaces the other writer's file as it would have replaced the old one:
// saves by rename of one name all succeed, the last one's file stays. Such a file is never written in place, since
// nobody would see it; where only that would do, the save looks again.
Attempt Replace(const fs::path& target, const fs::path& folder, std::span<const uint8_t> bytes,
                ReplaceMode replacement) {
  OldFile old;
  const Look look = LookAt(target, old);
  if (look == Look::kRefused) return ReplaceStatus::kCannotOpen;
  const bool exists = look == Look::kFound;
  // Also a rename, which root may do there, would give the planter the new file, since a copy keeps the owner.
  if (exists && IsPlantedInStickyFolder(target, old.info)) return ReplaceStatus::kCannotOpen;
  const bool replacedMeanwhile = exists && old.info.st_nlink == 0;
  // Replacing a file that may not be written would change what its owner allowed.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return ReplaceStatus::kCannotOpen;
  const bool mayWriteInPlace = exists && replacement == ReplaceMode::kKeepFile;
  const auto inPlace = [&] { return replacedMeanwhile ? std::nullopt : WriteIntoFile(target, old, bytes); };
  // Another link would keep the old content.
  if (mayWriteInPlace && old.info.st_nlink > 1) {
    RemoveAbandoned(target, folder);
    return inPlace();
  }

  SiblingFile sibling(target, folder, exists ? S_IRUSR | S_IWUSR : DEFFILEMODE);
  if (!sibling.IsOpen()) return mayWriteInPlace ? inPlace() : ReplaceStatus::kCannotOpen;
  RemoveAbandoned(target, folder);
  // A copy that differs would change what its owner set.
  if (exists && !sibling.TakeIdentity(old.file.Get(), old.info) && mayWriteInPlace) return inPlace();
  if (!WriteAll(sibling.File(), bytes)) return ReplaceStatus::kTransferFailed;
  if (exists && !PutBackWhatWritingClears(sibling.File(), old.info.st_mode, Capability(old.file.Get())) &&
      mayWriteInPlace) {
    return inPlace();
  }
  int error = 0;
  if (sibling.ReplaceTarget(error)) return ReplaceStatus::kOk;
  return mayWriteInPlace && IsRenameRefusal(error) ? inPlace() : ReplaceStatus::kTransferFailed;
}

// How often a save that must write in place looks at its target again after another writer's file took the name from
// the one that it saw.
constexpr int kMostLooks = 16;

ReplaceStatus ReplaceRegularFile(const fs::path& path, std::span<const uint8_t> bytes, ReplaceMode replacement) {
  const std::optional<fs::path> target = FollowLinks(path);
  if (!target || !target->has_filename()) return ReplaceStatus::kCannotOpen;
  const fs::path folder = FolderOf(*target);
  for (int look = 0; look < kMostLooks; ++look) {
    if (const Attempt status = Replace(*target, folder, bytes, replacement)) return *status;
  }
  return ReplaceStatus::kCannotOpen;
}

}  // namespace

ImageFile::ImageFile(const std::string& path) {
  struct stat info {};
  RequireOfFile(stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode), kCannotOpen);
  FileDescriptor file(open(path.c_str(), O_RDONLY | kOpenWithoutSideEffects));
  // The name may have been given to something else since it was looked at.
  RequireOfFile(file && fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode), kCannotOpen);
  // A save in place holds the file for itself until its bytes are all in.
  FileTurn turn(file.Get(), TurnKind::kShared);
  RequireOfFile(!turn.IsBusy(), kInUse);
  RequireOfFile(fstat(file.Get(), &info) == 0, kCannotOpen);
  stream_.reset(fdopen(file.Get(), "rb"));
  RequireOfFile(stream_ != nullptr, kCannotOpen);
  file.Release();
  turn_.emplace(std::move(turn));
  size_ = info.st_size;
}

size_t ImageFile::Read(std::span<uint8_t> bytes) { return std::fread(bytes.data(), 1, bytes.size(), stream_.get()); }

void ImageFile::SeekTo(int64_t offset) { RequireOfFile(fseeko(stream_.get(), offset, SEEK_SET) == 0, kCannotOpen); }

bool ReplacementFile::Write(std::span<const uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return true;
}

void ReplacementFile::Commit() {
  const ReplaceStatus status = ReplaceFile(path_, bytes_, ReplaceMode::kKeepFile);
  RequireOfFile(status != ReplaceStatus::kCannotOpen, kCannotCreate);
  RequireOfFile(status != ReplaceStatus::kBusy, kInUse);
  RequireOfFile(status == ReplaceStatus::kOk, kCannotWrite);
}

ReplaceStatus ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, ReplaceMode replacement) {
  struct stat old {};
  const bool exists = stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return ReplaceStatus::kCannotOpen;
  if (exists && !S_ISREG(old.st_mode)) return WriteToStream(path, old, bytes);
  return ReplaceRegularFile(path, bytes, replacement);
}

}  // namespace kov::host

namespace kov {

ReplaceStatus HostReplaceFile(const char* path, const uint8_t* bytes, int64_t size, ReplaceMode replacement) {
  if (path == nullptr || size < 0 || (bytes == nullptr && size > 0)) return ReplaceStatus::kCannotOpen;
  return host::ReplaceFile(path, {bytes, static_cast<size_t>(size)}, replacement);
}

}  // namespace kov
