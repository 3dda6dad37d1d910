#pragma once

#include <span>
#include <utility>
#include <vector>

#include "host/host_api.h"

namespace kov::test {

// Owns a host buffer, and converts to its id. Freeing it leaves the thread's error as it is.
class HostImage {
 public:
  HostImage() = default;
  // Takes over any buffer: a child, a wrapper, a matrix.
  explicit HostImage(KovId id) : id_(id) {}
  // 8-bit and zeroed.
  HostImage(int64_t width, int64_t height) : id_(HostBufAlloc2d({width, height})) {}
  // 8-bit, with a copy of packed rows.
  HostImage(int64_t width, int64_t height, std::span<const uint8_t> pixels);

  HostImage(HostImage&& other) noexcept : id_(std::exchange(other.id_, K_NULL)) {}
  HostImage& operator=(HostImage&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
  }
  ~HostImage();

  operator KovId() const { return id_; }
  KovId Id() const { return id_; }

  HostImage Child(PixelRect area) const { return HostImage(HostBufChild2d(id_, area)); }

  // A copy of the bytes: packed rows, band after band.
  std::vector<uint8_t> Pixels() const;

  // Of an 8-bit image.
  uint8_t At(int64_t x, int64_t y) const { return ImageAddress(id_)[y * ImagePitch(id_) + x]; }

 private:
  KovId id_ = K_NULL;
};

}  // namespace kov::test
