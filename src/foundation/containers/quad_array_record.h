#pragma once

#include <array>
#include <cstdint>

#include "foundation/containers/dyn_array.h"

namespace kov::pat {

// Four integer arrays and a value that live and die together.
struct QuadArrayRecord {
  std::array<DynArray<int64_t>, 4> arrays;
  int64_t value = 0;
};

}  // namespace kov::pat
