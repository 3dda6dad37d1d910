// Reading and replacing whole files, so that neither an odd path nor a power cut does harm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "host/api/file_descriptor.h"
#include "host/api/file_turns.h"
#include "host/api/files.h"

namespace kov::pat {

enum class FileStatus {
  kOk,
  kMissing,         // reading only: nothing of that name exists
  kCannotOpen,      // no byte was read or written
  kTransferFailed,  // the file was opened, but reading or writing it failed
  kBusy,            // another program held the file for longer than a turn is waited for; nothing was read or written
};

struct FileContents {
  FileStatus status = FileStatus::kOk;
  std::vector<uint8_t> bytes;  // empty unless the status is kOk
};

struct RegularFile {
  FileStatus status = FileStatus::kOk;
  FileDescriptor descriptor{};  // empty unless the status is kOk
  int64_t size = 0;             // when it was opened, or when the turn was had
  std::optional<FileTurn> turn{};

  // The turn goes before the descriptor, as the object's end gives them back too.
  void Close() {
    turn.reset();
    descriptor.Close();
  }
};

enum class ReadTurn {
  kNone,
  // Waits, as long as kLongestTurnWait, for a save in place of the file to end, and keeps those that begin
  // meanwhile waiting until the file is closed. A file whose save takes longer is kBusy.
  kShared,
};

// Opens a file for reading. Folders, devices and pipes are kCannotOpen; without a turn, the call never waits for
// another process.
RegularFile OpenRegularFile(const std::filesystem::path& path, ReadTurn turn = ReadTurn::kNone);

// Returns how many bytes were read, which is fewer than asked for only at the file's end, or -1 after a failure.
int64_t ReadFileAt(const RegularFile& file, int64_t offset, std::span<uint8_t> bytes);

// Reads at most as many bytes as the file had when it was opened. A file of more than `maxBytes` is kCannotOpen.
FileContents ReadRegularFile(const std::filesystem::path& path, size_t maxBytes = std::numeric_limits<size_t>::max());

// Makes `bytes` the content of the file, as HostReplaceFile says. Writers of one file that must not lose one
// another's changes take turns, by a lock of their own.
FileStatus ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                       ReplaceMode replacement = ReplaceMode::kKeepFile);

}  // namespace kov::pat
