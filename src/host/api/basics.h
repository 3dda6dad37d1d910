// The small value types of the host's interface.
#pragma once

#include <cstdint>

#include "kov/kov.h"

namespace kov {

struct PixelPoint {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelSize {
  int64_t width = 0;
  int64_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct RealPoint {
  double x = 0;
  double y = 0;
};

}  // namespace kov
