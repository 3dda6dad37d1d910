#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "host/api/file_descriptor.h"

namespace kov::test {

// Writes bytes into a file as a save in place does, in its turn: half of them at once, and the rest when told, so that
// the file is torn until then.
class HalfWrittenFile {
 public:
  HalfWrittenFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
      : file_(open(path.c_str(), O_WRONLY | O_CLOEXEC)), bytes_(bytes.begin(), bytes.end()) {
    const size_t half = bytes_.size() / 2;
    if (!file_ || flock(file_.Get(), LOCK_EX) != 0 ||
        pwrite(file_.Get(), bytes_.data(), half, 0) != static_cast<ssize_t>(half)) {
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  ~HalfWrittenFile() { Finish(); }
  HalfWrittenFile(const HalfWrittenFile&) = delete;
  HalfWrittenFile& operator=(const HalfWrittenFile&) = delete;

  void Finish() {
    if (!file_) return;
    const size_t half = bytes_.size() / 2;
    std::ignore = pwrite(file_.Get(), bytes_.data() + half, bytes_.size() - half, static_cast<off_t>(half));
    std::ignore = ftruncate(file_.Get(), static_cast<off_t>(bytes_.size()));
    flock(file_.Get(), LOCK_UN);
    file_.Close();
  }

 private:
  FileDescriptor file_;
  std::vector<uint8_t> bytes_;
};

}  // namespace kov::test
