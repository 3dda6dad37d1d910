#include "host/images/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "host/runtime/service.h"

namespace kov::host {
namespace {

namespace fs = std::filesystem;

constexpr int kOpenWithoutSideEffects = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameAttempts = 100;

constexpr const wchar_t* kCannotOpen = L"The image file cannot be opened.";
constexpr const wchar_t* kCannotCreate = L"The image file cannot be created.";
constexpr const wchar_t* kCannotWrite = L"The image file cannot be written.";

void RequireOfFile(bool condition, const wchar_t* message) { Require(condition, message, ErrorCode::kFileAccess); }

// The file that a chain of symbolic links ends in, whether or not it exists. Empty for a loop.
std::string FollowLinks(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code notALink;
    const fs::path target = fs::read_symlink(path, notALink);
    if (notALink) return path.string();
    path = path.parent_path() / target;
  }
  return {};
}

// Tries short names in the folder until `make` gives one to a file; make fails with EEXIST where a name is taken.
// Returns the name, or nothing.
template <typename Make>
std::string NewName(const std::string& folder, const Make& make) {
  static std::atomic<uint64_t> serial{0};
  const std::string prefix = ".kov-image-" + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string candidate = (fs::path(folder) / (prefix + std::to_string(serial++) + ".tmp")).string();
    if (make(candidate)) return candidate;
    if (errno != EEXIST) break;
  }
  return {};
}

// Not every file system can make a rename durable, and the file is in place either way.
void SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

ImageFile::ImageFile(const std::string& path) {
  struct stat info {};
  RequireOfFile(stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode), kCannotOpen);
  const int descriptor = open(path.c_str(), O_RDONLY | kOpenWithoutSideEffects);
  RequireOfFile(descriptor >= 0, kCannotOpen);
  // The name may have been given to something else since it was looked at.
  if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) stream_.reset(fdopen(descriptor, "rb"));
  if (!stream_) close(descriptor);
  RequireOfFile(stream_ != nullptr, kCannotOpen);
  size_ = info.st_size;
}

size_t ImageFile::Read(std::span<uint8_t> bytes) { return std::fread(bytes.data(), 1, bytes.size(), stream_.get()); }

void ImageFile::SeekTo(int64_t offset) { RequireOfFile(fseeko(stream_.get(), offset, SEEK_SET) == 0, kCannotOpen); }

ReplacementFile::ReplacementFile(const std::string& path) {
  RequireOfFile(!path.empty(), kCannotCreate);
  struct stat old {};
  const bool exists = stat(path.c_str(), &old) == 0;
  RequireOfFile(exists || errno == ENOENT, kCannotCreate);
  if (exists && !S_ISREG(old.st_mode)) {
    inPlace_ = true;
    descriptor_ = open(path.c_str(), O_WRONLY | kOpenWithoutSideEffects);
    // Only the opening must not wait; the writing may.
    RequireOfFile(descriptor_ >= 0 && fcntl(descriptor_, F_SETFL, 0) == 0, kCannotCreate);
    return;
  }
  // Replacing a file that may not be written would change what its owner allowed.
  RequireOfFile(!exists || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0, kCannotCreate);

  target_ = FollowLinks(path);
  RequireOfFile(!target_.empty() && fs::path(target_).has_filename(), kCannotCreate);
  const fs::path folder = fs::path(target_).parent_path();
  folder_ = folder.empty() ? "." : folder.string();
  OpenBeside(exists ? S_IRUSR | S_IWUSR : DEFFILEMODE);
  RequireOfFile(descriptor_ >= 0, kCannotCreate);
  if (exists) {
    // As far as this process may: only root can give a file away.
    if (fchown(descriptor_, old.st_uid, old.st_gid) != 0) std::ignore = fchown(descriptor_, -1, old.st_gid);
    fchmod(descriptor_, old.st_mode & ALLPERMS);
  }
}

ReplacementFile::~ReplacementFile() {
  if (!name_.empty()) unlink(name_.c_str());
  if (descriptor_ >= 0) close(descriptor_);
}

bool ReplacementFile::Write(std::span<const uint8_t> bytes) {
  while (!failed_ && !bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(descriptor_, bytes.data(), bytes.size()));
    failed_ = count <= 0;
    if (!failed_) bytes = bytes.subspan(static_cast<size_t>(count));
  }
  return !failed_;
}

void ReplacementFile::Commit() {
  RequireOfFile(!failed_, kCannotWrite);
  if (!inPlace_) {
    RequireOfFile(fsync(descriptor_) == 0 && (!name_.empty() || GiveName()), kCannotWrite);
    RequireOfFile(std::rename(name_.c_str(), target_.c_str()) == 0, kCannotWrite);
    name_.clear();
    SyncFolder(folder_);
  }
  RequireOfFile(close(std::exchange(descriptor_, -1)) == 0, kCannotWrite);
}

void ReplacementFile::OpenBeside(mode_t mode) {
  descriptor_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (descriptor_ >= 0) return;
  // This file system cannot hold a file without a name.
  name_ = NewName(folder_, [&](const std::string& candidate) {
    descriptor_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return descriptor_ >= 0;
  });
}

bool ReplacementFile::GiveName() {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
  name_ = NewName(folder_, [&](const std::string& candidate) {
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
           (errno != EEXIST && linkat(descriptor_, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0);
  });
  return !name_.empty();
}

}  // namespace kov::host
