// Reading and replacing whole files, so that neither an odd path nor a power cut does harm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <vector>

#include "host/api/file_descriptor.h"
#include "host/api/files.h"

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

// Makes `bytes` the content of the file, as HostReplaceFile says. Writers of one file that must not lose one
// another's changes take turns, by a lock of their own.
FileStatus ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                       ReplaceMode replacement = ReplaceMode::kKeepFile);

}  // namespace kov::pat
