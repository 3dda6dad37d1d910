// Reading and replacing files. The image files' classes refuse every failure as ErrorCode::kFileAccess.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/api/file_turns.h"
#include "host/api/files.h"

namespace kov::host {

// A regular file, open for reading from its start. A pipe, a device, a socket or a folder is refused before it is
// opened for reading, because opening some of them waits for a writer or acts on the device. The file is read in a
// shared turn, which a save in place does not share: a file that such a save holds for longer than a turn is waited
// for is refused.
class ImageFile {
 public:
  explicit ImageFile(const std::string& path);

  int64_t Size() const { return size_; }

  // As many bytes as there are, up to the span's size; fewer only at the end of the file, or if it cannot be read.
  size_t Read(std::span<uint8_t> bytes);
  // The next byte, or EOF.
  int ReadByte() { return std::getc(stream_.get()); }
  void SeekTo(int64_t offset);
  // For decoders that read through the C library themselves.
  std::FILE* Stream() const { return stream_.get(); }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream_{nullptr, std::fclose};
  std::optional<FileTurn> turn_;  // given back before the stream closes
  int64_t size_ = 0;
};

// Replaces a file whole, as HostReplaceFile says.
ReplaceStatus ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, ReplaceMode replacement);

// An image file being saved. Its bytes are gathered first and then replace the target's, as ReplaceFile does with
// ReplaceMode::kKeepFile, so that an older file stays as it was until then, and whatever fails.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::string path) : path_(std::move(path)) {}

  // False once anything could not be written.
  bool Write(std::span<const uint8_t> bytes);
  // Puts the bytes in place of the target's.
  void Commit();

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
};

}  // namespace kov::host
