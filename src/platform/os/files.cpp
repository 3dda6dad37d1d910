/*
 * Reads regular files and passes replacements on to the host. OpenRegularFile yields a descriptor
 * with its size and, if asked, a shared turn; ReadFileAt then reads at an offset, and
 * ReadRegularFile joins the two.
 */
#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace kov::pat {
namespace {

namespace fs = std::filesystem;

// Should a pipe take the file's place after the first look, O_NONBLOCK keeps the opening from
// waiting for a writer; O_NOCTTY does the like for a terminal, which must not become the
// controlling one.
constexpr int kOpenWithoutSideEffects = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

RegularFile OpenRegularFile(const fs::path& path, ReadTurn turn) {
  // Looking first spares devices the opening, which some of them act on.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {errno == ENOENT ? FileStatus::kMissing : FileStatus::kCannotOpen};
  if (!S_ISREG(info.st_mode)) return {FileStatus::kCannotOpen};

  FileDescriptor file(open(path.c_str(), O_RDONLY | kOpenWithoutSideEffects));
  // The path may name something else by now, so the open file itself is asked.
  if (!file || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {FileStatus::kCannotOpen};
  if (turn == ReadTurn::kNone) return {FileStatus::kOk, std::move(file), info.st_size};

  std::optional<FileTurn> shared(std::in_place, file.Get(), TurnKind::kShared);
  if (shared->IsBusy()) return {FileStatus::kBusy};
  // A save that ended during the wait may have changed the size.
  if (fstat(file.Get(), &info) != 0) return {FileStatus::kCannotOpen};
  return {FileStatus::kOk, std::move(file), info.st_size, std::move(shared)};
}

int64_t ReadFileAt(const RegularFile& file, int64_t offset, std::span<uint8_t> bytes) {
  int64_t done = 0;
  // One pread may return less than was asked for. Ten bytes wanted at offset 4 of a 9-byte file
  // give 5, then 0, and the result is 5.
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
  // The file may have shrunk since it was opened.
  bytes.resize(count);
  return {FileStatus::kOk, std::move(bytes)};
}

FileStatus ReplaceFile(const fs::path& path, std::span<const uint8_t> bytes, ReplaceMode replacement) {
  switch (HostReplaceFile(path.c_str(), bytes.data(), std::ssize(bytes), replacement)) {
    case ReplaceStatus::kOk:
      return FileStatus::kOk;
    case ReplaceStatus::kCannotOpen:
      return FileStatus::kCannotOpen;
    case ReplaceStatus::kBusy:
      return FileStatus::kBusy;
    case ReplaceStatus::kTransferFailed:
      break;
  }
  return FileStatus::kTransferFailed;
}

}  // namespace kov::pat
