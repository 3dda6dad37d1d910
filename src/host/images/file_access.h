// Reading and replacing image files. Every failure is refused as ErrorCode::kFileAccess.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace kov::host {

// A regular file, open for reading from its start. A pipe, a device, a socket or a folder is refused before it is
// opened for reading, because opening some of them waits for a writer or acts on the device.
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
  int64_t size_ = 0;
};

// A file that takes the place of a target only once it is complete. It is written beside the target, without a name
// where the file system allows, or else under a short name of its own that cannot reach the file system's limit for any
// target's name, and then renamed over the target. Until then, and whatever fails, an older file stays as it was, and
// nothing is left behind. A target that is no regular file, such as a device, is written in place.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& path);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // False once anything could not be written.
  bool Write(std::span<const uint8_t> bytes);
  // Puts the file in place of the target.
  void Commit();

 private:
  void OpenBeside(mode_t mode);
  bool GiveName();

  std::string target_;
  std::string folder_;
  std::string name_;  // empty while the file has none
  int descriptor_ = -1;
  bool inPlace_ = false;
  bool failed_ = false;
};

}  // namespace kov::host
