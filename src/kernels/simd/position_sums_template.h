// The sums over one placement of a model: the one algorithm behind position_sums.h and single_position_sums.h.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kernels/position_sums.h"
#include "kernels/simd/sse2_traits.h"
#include "kernels/simd/tiles.h"
#include "kernels/single_position_sums.h"

namespace kov::pat {
namespace {

// Which pixels of the window count.
struct Sampling {
  int64_t step;
  bool masked;
};

inline constexpr Sampling kStep1{1, false};
inline constexpr Sampling kStep2{2, false};
inline constexpr Sampling kStep1Masked{1, true};
inline constexpr Sampling kStep2Masked{2, true};

struct CorrelationTotals {
  uint64_t s1 = 0;
  uint64_t s2 = 0;
  uint64_t s12 = 0;

  void Add(uint64_t image, uint64_t model) {
    s1 += image;
    s2 += image * image;
    s12 += image * model;
  }

  // The lanes wrap at 32 bits.
  template <typename Isa>
  struct Lanes {
    using Vector = typename Isa::Vector;
    Vector s1 = Isa::Zero();
    Vector s2 = Isa::Zero();
    Vector s12 = Isa::Zero();

    // Pixels in 16-bit lanes.
    [[gnu::always_inline]] void AddWords(Vector image, Vector model) {
      s1 = Plus(s1, Isa::SumBytes(image));
      s2 = Plus(s2, Isa::MultiplyPairs(image, image));
      s12 = Plus(s12, Isa::MultiplyPairs(image, model));
    }

    [[gnu::always_inline]] void AddBytes(Vector image, Vector model) {
      s1 = Plus(s1, Isa::SumBytes(image));
      s2 = Plus(s2, MultiplyBytes(image, image));
      s12 = Plus(s12, MultiplyBytes(image, model));
    }

    CorrelationTotals Totals() const { return {Total(s1), Total(s2), Total(s12)}; }

    static Vector Plus(Vector a, Vector b) { return Isa::template Add<uint32_t>(a, b); }
    static uint32_t Total(Vector v) { return Isa::template Total<uint32_t>(v); }
    static Vector MultiplyBytes(Vector a, Vector b) {
      return Plus(Isa::MultiplyPairs(Isa::EvenBytes(a), Isa::EvenBytes(b)),
                  Isa::MultiplyPairs(Isa::OddBytes(a), Isa::OddBytes(b)));
    }
  };
};

struct DifferenceTotal {
  int64_t difference = 0;

  void Add(int64_t image, int64_t model) { difference += image - model; }

  // The lanes are 64 bits wide, so they serve any window.
  template <typename Isa>
  struct Lanes {
    using Vector = typename Isa::Vector;
    Vector difference = Isa::Zero();

    [[gnu::always_inline]] void AddWords(Vector image, Vector model) { AddBytes(image, model); }
    [[gnu::always_inline]] void AddBytes(Vector image, Vector model) {
      const Vector step = Isa::template Subtract<uint64_t>(Isa::SumBytes(image), Isa::SumBytes(model));
      difference = Isa::template Add<uint64_t>(difference, step);
    }

    DifferenceTotal Totals() const { return {static_cast<int64_t>(Isa::template Total<uint64_t>(difference))}; }
  };
};

template <typename Totals>
[[gnu::always_inline]] inline Totals SumEachPixel(const Placement& at, Sampling sampling) {
  Totals totals;
  for (int64_t y = 0; y < at.height; y += sampling.step) {
    const uint8_t* image = at.image + y * at.imagePitch;
    const uint8_t* model = at.model + y * at.modelPitch;
    for (int64_t x = 0; x < at.width; x += sampling.step) {
      const uint8_t keep = sampling.masked ? at.mask[y * at.maskPitch + x] : UINT8_MAX;
      totals.Add(image[x] & keep, model[x] & keep);
    }
  }
  return totals;
}

// All ones in the last `count` bytes of a vector.
template <typename Isa>
typename Isa::Vector LastBytes(int64_t count) {
  static constexpr uint64_t kZerosThenOnes[] = {0, 0, 0, 0, UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX};
  const uint8_t* firstOne = reinterpret_cast<const uint8_t*>(kZerosThenOnes) + sizeof(kZerosThenOnes) / 2;
  return Isa::Load(firstOne - Isa::kBytes + count);
}

// A vector of image pixels and the model's under them into the lanes: every byte at step 1, else its even bytes, or its
// odd ones if `startsOdd`.
template <typename Isa, Sampling kSampling, typename Lanes>
[[gnu::always_inline]] inline void AddSampled(typename Isa::Vector image, typename Isa::Vector model, bool startsOdd,
                                              Lanes& lanes) {
  if constexpr (kSampling.step == 1) {
    lanes.AddBytes(image, model);
  } else if (startsOdd) {
    lanes.AddWords(Isa::OddBytes(image), Isa::OddBytes(model));
  } else {
    lanes.AddWords(Isa::EvenBytes(image), Isa::EvenBytes(model));
  }
}

// Needs rows of at least one vector, and of exactly kWholeVectors whole ones if that is not 0. The rest of a row is
// taken from the vector that ends with it, without the bytes that were already counted, so nothing outside the row is
// read. Out of line: inlined into SumWindow, its loop gets copies between registers.
template <typename Totals, typename Isa, Sampling kSampling, int64_t kWholeVectors = 0>
[[gnu::noinline]] Totals SumVectors(const Placement& at) {
  using Vector = typename Isa::Vector;
  const int64_t whole = at.width / Isa::kBytes * Isa::kBytes;
  const Vector uncounted = LastBytes<Isa>(at.width - whole);
  const Vector all = LastBytes<Isa>(Isa::kBytes);
  const int64_t last = at.width - Isa::kBytes;
  const bool lastStartsOdd = at.width % 2 != 0;
  typename Totals::template Lanes<Isa> lanes;

  // The rows are walked by pointer, which spares each row its multiplications.
  const uint8_t* imageRow = at.image;
  const uint8_t* modelRow = at.model;
  const uint8_t* maskRow = at.mask;
  for (int64_t y = 0; y < at.height; y += kSampling.step) {
    const auto addVector = [&](int64_t x, Vector keep, bool startsOdd) __attribute__((always_inline)) {
      if constexpr (kSampling.masked) keep = Isa::And(keep, Isa::Load(maskRow + x));
      const Vector image = Isa::And(keep, Isa::Load(imageRow + x));
      const Vector model = Isa::And(keep, Isa::Load(modelRow + x));
      AddSampled<Isa, kSampling>(image, model, startsOdd, lanes);
    };
    if constexpr (kWholeVectors == 1) {
      addVector(0, all, false);
    } else {
      for (int64_t x = 0; x < whole; x += Isa::kBytes) addVector(x, all, false);
    }
    if (whole < at.width) addVector(last, uncounted, lastStartsOdd);
    imageRow += kSampling.step * at.imagePitch;
    modelRow += kSampling.step * at.modelPitch;
    if constexpr (kSampling.masked) maskRow += kSampling.step * at.maskPitch;
  }
  return lanes.Totals();
}

// SumVectors, for rows of one whole vector without a loop along them.
template <typename Totals, typename Isa, Sampling kSampling>
[[gnu::always_inline]] inline Totals SumWholeVectors(const Placement& at) {
  if (at.width < 2 * Isa::kBytes) return SumVectors<Totals, Isa, kSampling, 1>(at);
  return SumVectors<Totals, Isa, kSampling>(at);
}

// Rows narrower than Isa's vector but at least as wide as its narrower one, two rows to a vector: a row in each half,
// and a last row without a partner in the low halves only. Otherwise as SumVectors.
template <typename Totals, typename Isa, Sampling kSampling, int64_t kWholeVectors = 0>
Totals SumRowPairs(const Placement& at) {
  using Vector = typename Isa::Vector;
  using Half = typename Isa::Narrower;
  const int64_t whole = at.width / Half::kBytes * Half::kBytes;
  const typename Half::Vector uncountedHalf = LastBytes<Half>(at.width - whole);
  const Vector uncounted = Isa::Combine(uncountedHalf, uncountedHalf);
  typename Totals::template Lanes<Isa> lanes;

  const auto addRows = [&](int64_t y, bool paired) __attribute__((always_inline)) {
    const auto load = [&](const uint8_t* row, int64_t pitch) __attribute__((always_inline)) {
      return Isa::Combine(Half::Load(row), paired ? Half::Load(row + kSampling.step * pitch) : Half::Zero());
    };
    const auto addVector = [&](int64_t x, bool isWhole, bool startsOdd) __attribute__((always_inline)) {
      Vector keep = isWhole ? Vector{} : uncounted;
      Vector image = load(at.image + y * at.imagePitch + x, at.imagePitch);
      Vector model = load(at.model + y * at.modelPitch + x, at.modelPitch);
      if constexpr (kSampling.masked) {
        const Vector mask = load(at.mask + y * at.maskPitch + x, at.maskPitch);
        keep = isWhole ? mask : Isa::And(keep, mask);
      }
      if (kSampling.masked || !isWhole) {
        image = Isa::And(keep, image);
        model = Isa::And(keep, model);
      }
      AddSampled<Isa, kSampling>(image, model, startsOdd, lanes);
    };
    if constexpr (kWholeVectors == 1) {
      addVector(0, true, false);
    } else {
      for (int64_t x = 0; x < whole; x += Half::kBytes) addVector(x, true, false);
    }
    if (whole < at.width) addVector(at.width - Half::kBytes, false, at.width % 2 != 0);
  };

  int64_t y = 0;
  for (; y + kSampling.step < at.height; y += 2 * kSampling.step) addRows(y, true);
  if (y < at.height) addRows(y, false);
  return lanes.Totals();
}

// With the widest vector that fits a row, or that two rows fill.
template <typename Totals, typename Isa, Sampling kSampling>
[[gnu::always_inline]] inline Totals SumWindow(const Placement& at) {
  if constexpr (std::is_same_v<Isa, Scalar>) {
    return SumEachPixel<Totals>(at, kSampling);
  } else {
    if (at.width >= Isa::kBytes) return SumWholeVectors<Totals, Isa, kSampling>(at);
    if constexpr (!std::is_same_v<typename Isa::Narrower, Scalar>) {
      if (at.width >= 2 * Isa::Narrower::kBytes) return SumRowPairs<Totals, Isa, kSampling>(at);
      if (at.width >= Isa::Narrower::kBytes) return SumRowPairs<Totals, Isa, kSampling, 1>(at);
    }
    return SumWindow<Totals, typename Isa::Narrower, kSampling>(at);
  }
}

inline Placement TileOf(const Placement& at, const Tile& tile, Sampling sampling) {
  return {.image = at.image + tile.y * at.imagePitch + tile.x,
          .imagePitch = at.imagePitch,
          .model = at.model + tile.y * at.modelPitch + tile.x,
          .modelPitch = at.modelPitch,
          .mask = sampling.masked ? at.mask + tile.y * at.maskPitch + tile.x : nullptr,
          .maskPitch = at.maskPitch,
          .width = tile.width,
          .height = tile.height};
}

// Sum is the width that the totals need.
template <typename Isa, typename Sum, Sampling kSampling>
CorrelationTotals Correlate(const Placement& at) {
  if constexpr (std::is_same_v<Sum, uint32_t> || std::is_same_v<Isa, Scalar>) {
    return SumWindow<CorrelationTotals, Isa, kSampling>(at);
  } else {
    CorrelationTotals totals;
    ForEachTile(at.width, at.height, [&](const Tile& tile) {
      const CorrelationTotals part = Correlate<Isa, uint32_t, kSampling>(TileOf(at, tile, kSampling));
      totals = {totals.s1 + part.s1, totals.s2 + part.s2, totals.s12 + part.s12};
    });
    return totals;
  }
}

template <typename Isa, typename Sum, Sampling kSampling>
SinglePositionSums SumsAsDoubles(const Placement& at) {
  const CorrelationTotals totals = Correlate<Isa, Sum, kSampling>(at);
  return {static_cast<double>(totals.s1), static_cast<double>(totals.s2), static_cast<double>(totals.s12), 0};
}

template <typename Isa, Sampling kSampling>
SinglePositionSums DifferenceAsDouble(const Placement& at) {
  return {0, 0, 0, static_cast<double>(SumWindow<DifferenceTotal, Isa, kSampling>(at).difference)};
}

inline Placement PlacementOf(const PositionSums& position) {
  const ModelView& model = *position.model;
  return {.image = position.image,
          .imagePitch = position.imagePitch,
          .model = model.pixels.data,
          .modelPitch = model.pixels.pitch,
          .mask = model.careMask.data,
          .maskPitch = model.careMask.pitch,
          .width = model.pixels.width,
          .height = model.pixels.height};
}

inline void StoreTotals(const CorrelationTotals& totals, PositionSums& position) {
  position.s1 = totals.s1;
  position.s2 = totals.s2;
  position.s12 = totals.s12;
}

template <typename Isa, typename Sum, Sampling kSampling>
void FillSums(PositionSums& position) {
  const Placement at = PlacementOf(position);
  // Rows of a whole vector go straight to their kernel, which spares them a call.
  if constexpr (std::is_same_v<Sum, uint32_t> && !std::is_same_v<Isa, Scalar>) {
    if (at.width >= Isa::kBytes) return StoreTotals(SumWholeVectors<CorrelationTotals, Isa, kSampling>(at), position);
  }
  StoreTotals(Correlate<Isa, Sum, kSampling>(at), position);
}

// Modulo 2^32. The zero padding of the model's rows cancels the image pixels past its width. Rows of kPairs pairs of
// vectors, if that is not 0, go without a loop along them.
template <typename Isa, int64_t kPairs = 0>
[[gnu::always_inline]] inline uint32_t SumCrossRows(const uint8_t* image, int64_t imagePitch,
                                                    View<const uint16_t> model) {
  constexpr int64_t kPixels = Isa::kBytes / sizeof(uint16_t);
  const int64_t paddedWidth = (model.width + kModelRowGroup - 1) / kModelRowGroup * kModelRowGroup;
  auto lanes = Isa::Zero();
  auto restLanes = Sse2::Zero();
  // The rows are walked by pointer, which spares each row its multiplications.
  const uint16_t* modelRow = model.data;
  for (int64_t y = 0; y < model.height; ++y, image += imagePitch, modelRow += model.pitch) {
    const auto products = [&]<typename With>(With, int64_t x) {
      return With::MultiplyPairs(With::template LoadPixels<uint16_t>(image + x), With::Load(modelRow + x));
    };
    const auto addPair = [&](int64_t x) {
      const auto both = Isa::template Add<uint32_t>(products(Isa{}, x), products(Isa{}, x + kPixels));
      lanes = Isa::template Add<uint32_t>(lanes, both);
    };
    int64_t x = 0;
    if constexpr (kPairs == 1) {
      addPair(0);
      x = 2 * kPixels;
    } else {
      for (; x + 2 * kPixels <= paddedWidth; x += 2 * kPixels) addPair(x);
    }
    for (; x < paddedWidth; x += kModelRowGroup) restLanes = Sse2::Add<uint32_t>(restLanes, products(Sse2{}, x));
  }
  return Isa::template Total<uint32_t>(lanes) + Sse2::Total<uint32_t>(restLanes);
}

// Out of line, so that its loop has registers of its own.
template <typename Isa>
[[gnu::noinline]] uint32_t SumCrossOfOnePair(const uint8_t* image, int64_t imagePitch, View<const uint16_t> model) {
  return SumCrossRows<Isa, 1>(image, imagePitch, model);
}

template <typename Isa>
uint32_t SumCrossProducts(const uint8_t* image, int64_t imagePitch, View<const uint16_t> model) {
  constexpr int64_t kPixels = Isa::kBytes / sizeof(uint16_t);
  const int64_t paddedWidth = (model.width + kModelRowGroup - 1) / kModelRowGroup * kModelRowGroup;
  if (paddedWidth >= 2 * kPixels && paddedWidth < 4 * kPixels) return SumCrossOfOnePair<Isa>(image, imagePitch, model);
  return SumCrossRows<Isa>(image, imagePitch, model);
}

template <typename Isa, typename Sum>
void FillCrossSum(PositionSums& position) {
  const View<const uint16_t>& model = position.model->wide;
  if constexpr (std::is_same_v<Sum, uint32_t>) {
    position.s12 = SumCrossProducts<Isa>(position.image, position.imagePitch, model);
  } else {
    position.s12 = 0;
    ForEachTile(model.width, model.height, [&](const Tile& tile) {
      position.s12 += SumCrossProducts<Isa>(position.image + tile.y * position.imagePitch + tile.x, position.imagePitch,
                                            model.Window(tile.x, tile.y, tile.width, tile.height));
    });
  }
}

}  // namespace
}  // namespace kov::pat
