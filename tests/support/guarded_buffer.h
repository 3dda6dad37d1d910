#pragma once

#include <cstddef>
#include <cstdint>

namespace kov::test {

// Zeroed memory that lies flush against an inaccessible page, so that one byte too many faults in any build.
class GuardedBuffer {
 public:
  enum class Guard { kAfter, kBefore };

  explicit GuardedBuffer(size_t bytes, Guard guard = Guard::kAfter);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  template <typename T = uint8_t>
  T* Data() const {
    return reinterpret_cast<T*>(data_);
  }
  size_t Size() const { return size_; }

 private:
  size_t size_;
  size_t mappingSize_;
  uint8_t* mapping_;
  uint8_t* data_;
};

}  // namespace kov::test
