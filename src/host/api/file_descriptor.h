#pragma once

#include <unistd.h>

#include <utility>

namespace kov {

// Owns one file descriptor. A negative number, as a failed open() returns, makes an empty object.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor = kNone) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~FileDescriptor() { Close(); }

  explicit operator bool() const { return descriptor_ >= 0; }
  int Get() const { return descriptor_; }
  int Release() { return std::exchange(descriptor_, kNone); }

  // Writers check the result: some file systems report a failed write only here.
  bool Close() { return descriptor_ >= 0 && close(Release()) == 0; }

 private:
  static constexpr int kNone = -1;
  int descriptor_;
};

}  // namespace kov
