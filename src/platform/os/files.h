// Reading and replacing whole files, so that neither an odd path nor a power cut does harm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <vector>

#include "platform/os/file_descriptor.h"

namespace kov::pat {

enum class FileStatus {
  kOk,
  kMissing,         // reading only: nothing of that name exists
  kCannotOpen,      // no byte was read or written
  kTransferFailed,  // the file was opened, but reading or writing it failed
};

struct FileContents {
  FileStatus status = FileStatus::kOk;
  std::vector<uint8_t> bytes;  // empty unless the status is kOk
};

struct RegularFile {
  FileStatus status = FileStatus::kOk;
  FileDescriptor descriptor{};  // empty unless the status is kOk
  int64_t size = 0;             // when it was opened
};

// Opens a file for reading. Folders, devices and pipes are kCannotOpen; the call never waits for another process.
RegularFile OpenRegularFile(const std::filesystem::path& path);

// Returns how many bytes were read, which is fewer than asked for only at the file's end, or -1 after a failure.
int64_t ReadFileAt(const RegularFile& file, int64_t offset, std::span<uint8_t> bytes);

// Reads at most as many bytes as the file had when it was opened. A file of more than `maxBytes` is kCannotOpen.
FileContents ReadRegularFile(const std::filesystem::path& path, size_t maxBytes = std::numeric_limits<size_t>::max());

// Makes `bytes` the content of the file, which is created if need be. They go to a temporary file in the same folder,
// which is synced and then renamed, so a failure or a crash at any moment leaves the old file whole. The temporary file
// is gone when its writer is: a writer that is killed leaves, at most, one that the next writer removes. Writers of one
// file must take turns, by a lock of their own, or one may remove a file that another has only just begun.
// The temporary name stays within the 255 bytes of a name, however long the target's.
// Symbolic links are followed and stay. An existing file keeps its permissions and is refused if they forbid writing.
// A target that is no regular file, such as a device or a pipe that has a reader, is written in place.
FileStatus ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace kov::pat
