// Cuts a large model into tiles whose sums of products fit 32 bits.
#pragma once

#include <cstdint>

namespace kov::pat {
namespace {

struct Tile {
  int64_t x;
  int64_t y;
  int64_t width;
  int64_t height;
};

// Tiles begin on even rows and on columns that are multiples of every vector's length, so neither step-2 sampling nor
// the zero padding of model rows is disturbed.
template <typename Visit>
void ForEachTile(int64_t width, int64_t height, const Visit& visit) {
  constexpr int64_t kMaxPixels = 65536;
  constexpr int64_t kMaxWidth = kMaxPixels / 2;
  for (int64_t x = 0; x < width; x += kMaxWidth) {
    const int64_t columns = width - x < kMaxWidth ? width - x : kMaxWidth;
    const int64_t rows = kMaxPixels / columns / 2 * 2;
    for (int64_t y = 0; y < height; y += rows) visit(Tile{x, y, columns, height - y < rows ? height - y : rows});
  }
}

}  // namespace
}  // namespace kov::pat
