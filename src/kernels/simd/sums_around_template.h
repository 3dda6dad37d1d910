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
#include <cstring>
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

// From two rows on, the frame row above, the first row, the last row and the frame row below have these uses, and
// the rows between them serve all three rows of positions.
constexpr RowUse kUseAbove = UseOfRow(-1, 2);
constexpr RowUse kUseOfFirst = UseOfRow(0, 2);
constexpr RowUse kUseOfLast = UseOfRow(1, 2);
constexpr RowUse kUseBelow = UseOfRow(2, 2);
static_assert(kUseAbove == UseOfRow(-1, 9) && kUseOfFirst == UseOfRow(0, 9) && kUseOfLast == UseOfRow(8, 9) &&
              kUseBelow == UseOfRow(9, 9) && UseOfRow(1, 9) == kEveryRowUse);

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

// Multiplies one image row with the model rows that it meets, at the three columns of positions, for the rows of
// positions that `kUse` names: `below`, `own` and `above` are the model rows one below it, its own and one above it.
template <typename Isa, RowUse kUse>
[[gnu::always_inline]] inline void AddImageRow(const uint8_t* image, typename Isa::Vector below,
                                               typename Isa::Vector own, typename Isa::Vector above,
                                               AroundLanes<Isa>& lanes) {
  using Vector = typename Isa::Vector;
#pragma GCC unroll 3
  for (int64_t dx = -1; dx <= 1; ++dx) {
    const Vector pixels = Isa::template LoadPixels<uint16_t>(image + dx);
    const auto add = [&](int64_t dy, Vector modelWords) __attribute__((always_inline)) {
      Isa::AddInPlace(lanes.products[(dy + 1) * 3 + dx + 1], Isa::MultiplyPairs(pixels, modelWords));
    };
    if constexpr (Serves(kUse, -1)) add(-1, below);
    if constexpr (Serves(kUse, 0)) add(0, own);
    if constexpr (Serves(kUse, 1)) add(1, above);
  }
}

// The model row below an image row, read, and added to the model's sums, for the first image row that meets it.
template <typename Isa>
[[gnu::always_inline]] inline typename Isa::Vector ReadModelRow(const uint8_t* row, typename Isa::Vector counted,
                                                                AroundLanes<Isa>& lanes) {
  const typename Isa::Vector words = Isa::And(counted, Isa::template LoadPixels<uint16_t>(row));
  Isa::AddInPlace(lanes.modelSum, Isa::MultiplyPairs(words, Isa::template LoadPixels<uint16_t>(kOnes.data())));
  Isa::AddInPlace(lanes.modelSquares, Isa::MultiplyPairs(words, words));
  return words;
}

// Adds one image row of the use `kUse`, and passes the model rows on to the next: `below` is the model row below it,
// read if the row serves the row of positions above the middle.
template <typename Isa, RowUse kUse>
[[gnu::always_inline]] inline void AddRowAndMoveOn(const uint8_t* image, const uint8_t* below,
                                                   typename Isa::Vector counted, MetRows<Isa>& met,
                                                   AroundLanes<Isa>& lanes) {
  if constexpr (Serves(kUse, -1)) met.below = ReadModelRow<Isa>(below, counted, lanes);
  AddImageRow<Isa, kUse>(image, met.below, met.own, met.above, lanes);
  met.above = met.own;
  met.own = met.below;
}

// Adds `rows` image rows that all serve the three rows of positions, from `image` on, in one vector of columns; `below`
// is the model row below the first, and `counted` keeps the columns that no other vector has, all of them if
// `kEveryColumn`. Rows go in turns of three, so that the three model rows take their turns without being moved, two
// turns at a time. A function of its own, with the totals in locals, so that the compiler keeps them in registers.
template <typename Isa, bool kEveryColumn>
[[gnu::noinline]] void AddInnerRows(const uint8_t* image, int64_t imagePitch, const uint8_t* below, int64_t modelPitch,
                                    int64_t rows, typename Isa::Vector counted, MetRows<Isa>& rowsMet,
                                    AroundLanes<Isa>& totals) {
  using Vector = typename Isa::Vector;
  if constexpr (kEveryColumn) counted = LastBytes<Isa>(Isa::kBytes);
  AroundLanes<Isa> lanes = totals;
  MetRows<Isa> met = rowsMet;
  const auto addThreeRows = [&]() __attribute__((always_inline)) {
    const Vector one = ReadModelRow<Isa>(below, counted, lanes);
    AddImageRow<Isa, kEveryRowUse>(image, one, met.own, met.above, lanes);
    const Vector two = ReadModelRow<Isa>(below + modelPitch, counted, lanes);
    AddImageRow<Isa, kEveryRowUse>(image + imagePitch, two, one, met.own, lanes);
    const Vector three = ReadModelRow<Isa>(below + 2 * modelPitch, counted, lanes);
    AddImageRow<Isa, kEveryRowUse>(image + 2 * imagePitch, three, two, one, lanes);
    met.above = two;
    met.own = three;
    image += 3 * imagePitch;
    below += 3 * modelPitch;
  };
  for (; rows >= 6; rows -= 6) {
    addThreeRows();
    addThreeRows();
  }
  if (rows >= 3) {
    addThreeRows();
    rows -= 3;
  }
  for (; rows > 0; --rows, image += imagePitch, below += modelPitch) {
    AddRowAndMoveOn<Isa, kEveryRowUse>(image, below, counted, met, lanes);
  }
  totals = lanes;
  rowsMet = met;
}

// A vector of the model's columns: [x, x + lanes), of which `counted` keeps those that no other vector has.
template <typename Isa>
struct VectorOfColumns {
  int64_t x;
  typename Isa::Vector counted;
  bool isEveryColumn;  // whether `counted` keeps them all
};

// Adds the image rows [first, end), which all have the same use, in one vector of columns.
template <typename Isa, RowUse kUse>
[[gnu::always_inline]] inline void AddColumnRows(const PositionSumsAround& around, const VectorOfColumns<Isa>& columns,
                                                 int64_t first, int64_t end, MetRows<Isa>& met,
                                                 AroundLanes<Isa>& lanes) {
  const int64_t x = columns.x;
  const typename Isa::Vector counted = columns.counted;
  const ImageView& model = around.model->pixels;
  const uint8_t* image = around.image + first * around.imagePitch + x;
  if constexpr (kUse == kEveryRowUse) {
    const auto addInnerRows = columns.isEveryColumn ? AddInnerRows<Isa, true> : AddInnerRows<Isa, false>;
    addInnerRows(image, around.imagePitch, model.Row(first + 1) + x, model.pitch, end - first, counted, met, lanes);
  } else {
    for (int64_t row = first; row < end; ++row, image += around.imagePitch) {
      const uint8_t* below = Serves(kUse, -1) ? model.Row(row + 1) + x : nullptr;
      AddRowAndMoveOn<Isa, kUse>(image, below, counted, met, lanes);
    }
  }
}

// The same for a use known only at run time.
template <typename Isa>
[[gnu::always_inline]] inline void AddColumnRowsOfUse(RowUse use, const PositionSumsAround& around,
                                                      const VectorOfColumns<Isa>& columns, int64_t first, int64_t end,
                                                      MetRows<Isa>& met, AroundLanes<Isa>& lanes) {
  const auto addRowsOfUse = [&]<RowUse... kUses>(std::integer_sequence<RowUse, kUses...>)
      __attribute__((always_inline)) {
    ((use == kUses ? AddColumnRows<Isa, kUses>(around, columns, first, end, met, lanes) : void()), ...);
  };
  addRowsOfUse(std::integer_sequence<RowUse, 1, 2, 3, 4, 5, 6, kEveryRowUse>{});
}

// The use of the image rows changes only at these; a later one that is not beyond the one before it changes nothing.
std::array<int64_t, 6> UseChanges(int64_t height) { return {-1, 0, 1, height - 1, height, height + 1}; }

// The sums of pixels, in 64-bit lanes, and of their squares, in 32-bit lanes, over the columns [0, width) of rows.
template <typename Isa>
struct WindowLanes {
  using Vector = typename Isa::Vector;
  using Plus = typename CorrelationTotals::template Lanes<Isa>;
  Vector sum = Isa::Zero();
  Vector squares = Isa::Zero();

  [[gnu::always_inline]] void Add(Vector pixels) {
    sum = Isa::template Add<uint64_t>(sum, Isa::SumBytes(pixels));
    squares = Plus::Plus(squares, Isa::MultiplyPairs(pixels, pixels));
  }

  uint64_t Sum() const { return Isa::template Total<uint64_t>(sum); }
  uint32_t Squares() const { return Plus::Total(squares); }
};

// The columns [0, width) of a row: whole vectors, then the rest from the vector that ends with the row, without the
// pixels that those already have.
template <typename Isa>
class WindowColumns {
 public:
  using Vector = typename Isa::Vector;

  explicit WindowColumns(int64_t width)
      : width_(width), whole_(width / kPixels * kPixels), uncounted_(LastBytes<Isa>(2 * (width - whole_))) {}

  // Adds rows to the lanes side by side, so that they share the work of going along them.
  template <typename... Rows>
  [[gnu::always_inline]] void AddRows(WindowLanes<Isa>& lanes, Rows... rows) const {
    if (whole_ < width_) {
      (lanes.Add(Isa::And(uncounted_, Isa::template LoadPixels<uint16_t>(rows + width_ - kPixels))), ...);
    }
    const auto add = [&](int64_t x) __attribute__((always_inline)) {
      (lanes.Add(Isa::template LoadPixels<uint16_t>(rows + x)), ...);
    };
    // Two vectors at a time, after the first if their number is odd.
    int64_t x = whole_ / kPixels % 2 * kPixels;
    if (x != 0) add(0);
    for (; x < whole_; x += 2 * kPixels) {
      add(x);
      add(x + kPixels);
    }
  }

 private:
  static constexpr int64_t kPixels = WordLanes<Isa>();

  int64_t width_;
  int64_t whole_;
  Vector uncounted_;
};

// The pixels of a row in the columns one before the window, its first, its last and one after it, summed in the four
// 32-bit lanes of a vector, they and their squares.
template <typename Isa>
class EdgeLanes {
 public:
  explicit EdgeLanes(int64_t width) : width_(width) {}

  // Reads the columns -1 to 2 and `width` - 1 to `width` only, all of them columns of the nine windows, since a model
  // here has at least a vector of 16-bit lanes in a row.
  [[gnu::always_inline]] void AddRow(const uint8_t* row) {
    uint16_t last = 0;
    std::memcpy(&last, row + width_ - 1, sizeof(last));
    const __m128i pixels = Isa::BytesAsInts(_mm_insert_epi16(_mm_loadu_si32(row - 1), last, 1));
    sum_ = _mm_add_epi32(sum_, pixels);
    squares_ = _mm_add_epi32(squares_, _mm_madd_epi16(pixels, pixels));
  }

  void AddTo(std::array<int64_t, 4>& sums, std::array<int64_t, 4>& squares) const {
    std::array<uint32_t, 4> lanes{};
    const auto addLanes = [&](__m128i from, std::array<int64_t, 4>& to) {
      Sse2::Store(lanes.data(), from);
      for (size_t column = 0; column < lanes.size(); ++column) to[column] += lanes[column];
    };
    addLanes(sum_, sums);
    addLanes(squares_, squares);
  }

 private:
  int64_t width_;
  __m128i sum_ = Sse2::Zero();
  __m128i squares_ = Sse2::Zero();
};

// Adds the image's sums over the middle column's window, and its pixels in the four edge columns, row by row.
template <typename Isa>
void AddImageSums(const PositionSumsAround& around, AroundTotals& totals) {
  const ImageView& model = around.model->pixels;
  const WindowColumns<Isa> columns(model.width);
  int64_t first = -1;
  for (const int64_t change : UseChanges(model.height)) {
    if (change <= first) continue;
    WindowLanes<Isa> window;
    EdgeLanes<Isa> edges(model.width);
    const uint8_t* image = around.image + first * around.imagePitch;
    // Two rows at a time, then the last if their number is odd.
    int64_t left = change - first;
    for (; left >= 2; left -= 2, image += 2 * around.imagePitch) {
      columns.AddRows(window, image, image + around.imagePitch);
      edges.AddRow(image);
      edges.AddRow(image + around.imagePitch);
    }
    if (left != 0) {
      columns.AddRows(window, image);
      edges.AddRow(image);
    }
    RowSums& rows = totals.rows[UseOfRow(first, model.height)];
    rows.sum += window.Sum();
    rows.squares += window.Squares();
    edges.AddTo(rows.edge, rows.edgeSquares);
    first = change;
  }
}

// Adds the products and the model's sums, a vector of columns at a time.
template <typename Isa>
void AddProducts(PositionSumsAround& around, AroundTotals& totals) {
  using Plus = typename CorrelationTotals::template Lanes<Isa>;
  constexpr int64_t kPixels = WordLanes<Isa>();
  const ImageView& model = around.model->pixels;
  const int64_t whole = model.width / kPixels * kPixels;
  AroundLanes<Isa> lanes;
  const int64_t height = model.height;
  const auto addColumns = [&](const VectorOfColumns<Isa>& columns) __attribute__((always_inline)) {
    MetRows<Isa> met;
    const auto add = [&]<RowUse kUse>(int64_t first, int64_t end) __attribute__((always_inline)) {
      AddColumnRows<Isa, kUse>(around, columns, first, end, met, lanes);
    };
    if (height < 2) {
      int64_t first = -1;
      for (const int64_t change : UseChanges(height)) {
        if (change <= first) continue;
        AddColumnRowsOfUse<Isa>(UseOfRow(first, height), around, columns, first, change, met, lanes);
        first = change;
      }
      return;
    }
    add.template operator()<kUseAbove>(-1, 0);
    add.template operator()<kUseOfFirst>(0, 1);
    add.template operator()<kEveryRowUse>(1, height - 1);
    add.template operator()<kUseOfLast>(height - 1, height);
    add.template operator()<kUseBelow>(height, height + 1);
  };
  for (int64_t x = 0; x < whole; x += kPixels) addColumns({x, LastBytes<Isa>(Isa::kBytes), true});
  if (whole < model.width) {
    addColumns({model.width - kPixels, LastBytes<Isa>(2 * (model.width - whole)), false});
  }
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

// The rows of one row of positions, those of every use that serves it added up.
RowSums RowsServing(const AroundTotals& totals, int64_t dy) {
  RowSums served;
  for (RowUse use = 1; use <= kEveryRowUse; ++use) {
    if (!Serves(use, dy)) continue;
    const RowSums& rows = totals.rows[use];
    served.sum += rows.sum;
    served.squares += rows.squares;
    for (size_t column = 0; column < rows.edge.size(); ++column) {
      served.edge[column] += rows.edge[column];
      served.edgeSquares[column] += rows.edgeSquares[column];
    }
  }
  return served;
}

void StoreAround(const AroundTotals& totals, PositionSumsAround& around) {
  for (int64_t dy = -1; dy <= 1; ++dy) {
    const RowSums rows = RowsServing(totals, dy);
    for (int64_t dx = -1; dx <= 1; ++dx) {
      const auto position = static_cast<size_t>((dy + 1) * 3 + dx + 1);
      around.s1[position] = rows.sum + static_cast<uint64_t>(EdgeShift(rows.edge, dx));
      around.s2[position] = rows.squares + static_cast<uint64_t>(EdgeShift(rows.edgeSquares, dx));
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
