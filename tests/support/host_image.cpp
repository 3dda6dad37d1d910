/*
 * Copies pixels between vectors and a host buffer, and turns a refused copy into a test failure
 * that carries the host's message.
 */
#include "support/host_image.h"

#include <gtest/gtest.h>

namespace kov::test {

HostImage::HostImage(int64_t width, int64_t height, std::span<const uint8_t> pixels) : HostImage(width, height) {
  EXPECT_TRUE(HostBufPut(id_, pixels.data(), pixels.size())) << KovErrorMessage();
}

HostImage::~HostImage() {
  // A moved-from image holds K_NULL and has nothing to free.
  if (id_ != K_NULL) HostBufFree(id_);
}

std::vector<uint8_t> HostImage::Pixels() const {
  std::vector<uint8_t> bytes(ImageWidth(id_) * ImageHeight(id_) * ImageBands(id_) *
                             BytesPerElement(ImagePixelType(id_)));
  EXPECT_TRUE(HostBufGet(id_, bytes.data(), bytes.size())) << KovErrorMessage();
  return bytes;
}

}  // namespace kov::test
