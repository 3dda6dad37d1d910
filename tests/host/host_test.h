#pragma once

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/host_api.h"
#include "support/host_image.h"
#include "support/host_scopes.h"

namespace kov::test {

using Bytes = std::vector<uint8_t>;

// Every test of the host starts without an error and must free all that it makes.
class HostTest : public ::testing::Test {
 protected:
  HostTest() { HostClearError(); }

 private:
  LeakCheck leakCheck_;
};

inline ErrorCode TakeError() {
  const ErrorCode code = HostLastError().code;
  HostClearError();
  return code;
}

inline Bytes RandomBytes(size_t count, unsigned seed = 1) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

inline HostImage RandomImage(int64_t width, int64_t height) { return {width, height, RandomBytes(width * height)}; }

}  // namespace kov::test
