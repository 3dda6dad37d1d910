// The sums of a model at a position and its eight neighbours in one pass: the algorithm behind PositionSumsAround.
//
// The model is taken a vector of columns at a time, down all its rows, in 16-bit lanes. Every model row is read once
// and kept while the three image rows that it meets go by, and every image row is read once for each column of
// positions and multiplied with the up to three model rows that it meets, so that the nine totals stay in registers.
// The image sums of the nine windows differ only in their first and last rows and columns, so each image row is summed
// once over the middle column's window, and its four pixels at the columns where the windows differ are added apart.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "kernels/position_sums.h"
#include "kernels/simd/position_sums_template.h"

namespace kov::pat {
namespace {

constexpr int kAround = 9;

// Which rows of positions an image row serves: bit dy + 1 for the row of positions dy (-1, 0 or 1) below the middle.
using RowUse = unsigned;
constexpr RowUse kEveryRowUse = 7;

constexpr bool Serves(RowUse use, int64_t dy) { return (use >> (dy + 1) & 1) != 0; }

// Image row `row` counts from the middle position's first row, so that rows -1 and `height` are the frame.
constexpr RowUse UseOfRow(int64_t row, int64_t height) {
  RowUse use = 0;
  for (int64_t dy = -1; dy <= 1; ++dy) {
    if (row - dy >= 0 && row - dy < height) use |= 1U << (dy + 1);
  }
  return use;
}

// The pixels that a vector holds in 16-bit lanes.
template <typename Isa>
constexpr int64_t WordLanes() {
  return Isa::kBytes / 2;
}

inline constexpr std::array<uint8_t, 16> kOnes = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// What the image rows of one use add up to: their sums over the middle column's window, and their pixels in the
// columns one before it, its first, its last and one after it.
struct RowSums {
  uint64_t sum = 0;
  uint64_t squares = 0;
  std::array<int64_t, 4> edge{};
  std::array<int64_t, 4> edgeSquares{};
};

enum EdgeColumn { kBefore, kFirst, kLast, kAfter };

struct AroundTotals {
  std::array<uint64_t, kAround> products{};
  std::array<RowSums, kEveryRowUse + 1> rows{};  // by use
};

// The totals that stay in registers: the products at the nine positions, and the model's own sums.
template <typename Isa>
struct AroundLanes {
  using Vector = typename Isa::Vector;
  // Plain arrays, since a template argument would drop the vector type's attributes.
  Vector products[kAround] = {};
  Vector modelSum = Isa::Zero();
  Vector modelSquares = Isa::Zero();
};

// The model rows that the image row on the way meets: one row below it, its own and one row above it.
template <typename Isa>
struct MetRows {
  typename Isa::Vector below = Isa::Zero();
  typename Isa::Vector own = Isa::Zero();
  typename Isa::Vector above = Isa::Zero();
};

// Adds the image rows [first, end), which all have the same use, in one vector of columns: the model's columns
// [x, x + lanes), of which `counted` keeps those that no other vector has.
template <typename Isa, RowUse kUse>
[[gnu::always_inline]] inline void AddColumnRows(const PositionSumsAround& around, int64_t x,
                                                 typename Isa::Vector counted, int64_t first, int64_t end,
                                                 MetRows<Isa>& met, AroundLanes<Isa>& lanes) {
  using Vector = typename Isa::Vector;
  using Plus = typename CorrelationTotals::template Lanes<Isa>;
  const ImageView& model = around.model->pixels;
  const Vector ones = Isa::template LoadPixels<uint16_t>(kOnes.data());
  const uint8_t* image = around.image + first * around.imagePitch + x;
#pragma GCC unroll 3
  for (int64_t row = first; row < end; ++row, image += around.imagePitch) {
    // The model row below this image row is read here, for the first image row that meets it.
    if constexpr (Serves(kUse, -1)) {
      met.below = Isa::And(counted, Isa::template LoadPixels<uint16_t>(model.Row(row + 1) + x));
      lanes.modelSum = Plus::Plus(lanes.modelSum, Isa::MultiplyPairs(met.below, ones));
      lanes.modelSquares = Plus::Plus(lanes.modelSquares, Isa::MultiplyPairs(met.below, met.below));
    }
#pragma GCC unroll 3
    for (int64_t dx = -1; dx <= 1; ++dx) {
      const Vector pixels = Isa::template LoadPixels<uint16_t>(image + dx);
      const auto add = [&](int64_t dy, Vector modelWords) __attribute__((always_inline)) {
        Vector& total = lanes.products[(dy + 1) * 3 + dx + 1];
        total = Plus::Plus(total, Isa::MultiplyPairs(pixels, modelWords));
      };
      if constexpr (Serves(kUse, -1)) add(-1, met.below);
      if constexpr (Serves(kUse, 0)) add(0, met.own);
      if constexpr (Serves(kUse, 1)) add(1, met.above);
    }
    met.above = met.own;
    met.own = met.below;
  }
}

// The same for a use known only at run time.
template <typename Isa>
[[gnu::always_inline]] inline void AddColumnRowsOfUse(RowUse use, const PositionSumsAround& around, int64_t x,
                                                      typename Isa::Vector counted, int64_t first, int64_t end,
                                                      MetRows<Isa>& met, AroundLanes<Isa>& lanes) {
  const auto addRowsOfUse = [&]<RowUse... kUses>(std::integer_sequence<RowUse, kUses...>)
      __attribute__((always_inline)) {
    ((use == kUses ? AddColumnRows<Isa, kUses>(around, x, counted, first, end, met, lanes) : void()), ...);
  };
  addRowsOfUse(std::integer_sequence<RowUse, 1, 2, 3, 4, 5, 6, kEveryRowUse>{});
}

// The use of the image rows changes only at these; a later one that is not beyond the one before it changes nothing.
std::array<int64_t, 6> UseChanges(int64_t height) { return {-1, 0, 1, height - 1, height, height + 1}; }

// Adds the image's sums over the middle column's window, and its pixels in the four edge columns, row by row.
template <typename Isa>
void AddImageSums(const PositionSumsAround& around, AroundTotals& totals) {
  using Vector = typename Isa::Vector;
  using Plus = typename CorrelationTotals::template Lanes<Isa>;
  constexpr int64_t kPixels = WordLanes<Isa>();
  const ImageView& model = around.model->pixels;
  const int64_t width = model.width;
  const int64_t whole = width / kPixels * kPixels;
  const Vector uncounted = LastBytes<Isa>(2 * (width - whole));
  const Vector ones = Isa::template LoadPixels<uint16_t>(kOnes.data());
  int64_t first = -1;
  for (const int64_t change : UseChanges(model.height)) {
    if (change <= first) continue;
    RowSums& rows = totals.rows[UseOfRow(first, model.height)];
    Vector sum = Isa::Zero();
    Vector squares = Isa::Zero();
    const auto add = [&](Vector pixels) __attribute__((always_inline)) {
      sum = Plus::Plus(sum, Isa::MultiplyPairs(pixels, ones));
      squares = Plus::Plus(squares, Isa::MultiplyPairs(pixels, pixels));
    };
    std::array<int64_t, 4> edge{};
    std::array<int64_t, 4> edgeSquares{};
    for (int64_t row = first; row < change; ++row) {
      const uint8_t* image = around.image + row * around.imagePitch;
#pragma GCC unroll 2
      for (int64_t x = 0; x < whole; x += kPixels) add(Isa::template LoadPixels<uint16_t>(image + x));
      if (whole < width) add(Isa::And(uncounted, Isa::template LoadPixels<uint16_t>(image + width - kPixels)));
      const std::array<int64_t, 4> pixels = {image[-1], image[0], image[width - 1], image[width]};
#pragma GCC unroll 4
      for (size_t column = 0; column < edge.size(); ++column) {
        edge[column] += pixels[column];
        edgeSquares[column] += pixels[column] * pixels[column];
      }
    }
    rows.sum += Plus::Total(sum);
    rows.squares += Plus::Total(squares);
    for (size_t column = 0; column < edge.size(); ++column) {
      rows.edge[column] += edge[column];
      rows.edgeSquares[column] += edgeSquares[column];
    }
    first = change;
  }
}

// Adds the products and the model's sums, a vector of columns at a time.
template <typename Isa>
void AddProducts(PositionSumsAround& around, AroundTotals& totals) {
  using Vector = typename Isa::Vector;
  using Plus = typename CorrelationTotals::template Lanes<Isa>;
  constexpr int64_t kPixels = WordLanes<Isa>();
  const ImageView& model = around.model->pixels;
  const int64_t whole = model.width / kPixels * kPixels;
  AroundLanes<Isa> lanes;
  const auto addColumns = [&](int64_t x, Vector counted) __attribute__((always_inline)) {
    MetRows<Isa> met;
    int64_t first = -1;
    for (const int64_t change : UseChanges(model.height)) {
      if (change <= first) continue;
      AddColumnRowsOfUse<Isa>(UseOfRow(first, model.height), around, x, counted, first, change, met, lanes);
      first = change;
    }
  };
  for (int64_t x = 0; x < whole; x += kPixels) addColumns(x, LastBytes<Isa>(Isa::kBytes));
  if (whole < model.width) addColumns(model.width - kPixels, LastBytes<Isa>(2 * (model.width - whole)));
  for (int position = 0; position < kAround; ++position)
    totals.products[position] = Plus::Total(lanes.products[position]);
  around.modelSum = Plus::Total(lanes.modelSum);
  around.modelSquares = Plus::Total(lanes.modelSquares);
}

// The difference that moving the window by dx makes to a row's sums over the middle column's window.
int64_t EdgeShift(const std::array<int64_t, 4>& edge, int64_t dx) {
  if (dx < 0) return edge[kBefore] - edge[kLast];
  return dx > 0 ? edge[kAfter] - edge[kFirst] : 0;
}

void StoreAround(const AroundTotals& totals, PositionSumsAround& around) {
  for (int64_t dy = -1; dy <= 1; ++dy) {
    for (int64_t dx = -1; dx <= 1; ++dx) {
      const auto position = static_cast<size_t>((dy + 1) * 3 + dx + 1);
      int64_t sum = 0;
      int64_t squares = 0;
      for (RowUse use = 1; use <= kEveryRowUse; ++use) {
        if (!Serves(use, dy)) continue;
        const RowSums& rows = totals.rows[use];
        sum += static_cast<int64_t>(rows.sum) + EdgeShift(rows.edge, dx);
        squares += static_cast<int64_t>(rows.squares) + EdgeShift(rows.edgeSquares, dx);
      }
      around.s1[position] = static_cast<uint64_t>(sum);
      around.s2[position] = static_cast<uint64_t>(squares);
      around.s12[position] = totals.products[position];
    }
  }
}

// The model laid on the image at `image`.
Placement ModelOn(const uint8_t* image, int64_t imagePitch, const ImageView& model) {
  return {.image = image,
          .imagePitch = imagePitch,
          .model = model.data,
          .modelPitch = model.pitch,
          .width = model.width,
          .height = model.height};
}

// Models narrower than a vector of 16-bit lanes are summed position by position.
void FillSumsAroundEachPixel(PositionSumsAround& around) {
  const ImageView& model = around.model->pixels;
  for (int64_t dy = -1; dy <= 1; ++dy) {
    for (int64_t dx = -1; dx <= 1; ++dx) {
      const auto position = static_cast<size_t>((dy + 1) * 3 + dx + 1);
      const CorrelationTotals totals = SumEachPixel<CorrelationTotals>(
          ModelOn(around.image + dy * around.imagePitch + dx, around.imagePitch, model), kStep1);
      around.s1[position] = totals.s1;
      around.s2[position] = totals.s2;
      around.s12[position] = totals.s12;
    }
  }
  const CorrelationTotals own = SumEachPixel<CorrelationTotals>(ModelOn(model.data, model.pitch, model), kStep1);
  around.modelSum = own.s1;
  around.modelSquares = own.s2;
}

template <typename Isa>
void FillSumsAround(PositionSumsAround& around) {
  const ImageView& model = around.model->pixels;
  if constexpr (std::is_same_v<Isa, Scalar>) {
    FillSumsAroundEachPixel(around);
  } else {
    // 16-bit lanes take half as many pixels as bytes do, so SSE2 has no narrower member here.
    using Narrower = std::conditional_t<std::is_same_v<Isa, Sse2>, Scalar, typename Isa::Narrower>;
    if (model.width < WordLanes<Isa>()) return FillSumsAround<Narrower>(around);
    AroundTotals totals;
    AddProducts<Isa>(around, totals);
    AddImageSums<Isa>(around, totals);
    StoreAround(totals, around);
  }
}

}  // namespace
}  // namespace kov::pat
