// Inputs for the windowed correlation, and its scores computed the slow and obvious way.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/host_api.h"
#include "kernels/fixtures.h"
#include "kernels_windowed/request.h"
#include "support/guarded_buffer.h"

namespace kov::test {

using Guard = GuardedBuffer::Guard;

struct Size {
  int64_t width;
  int64_t height;
};

// Noise, except in the columns left of `flatWidth`.
inline PixelSource PartlyFlat(int64_t flatWidth) {
  return [=, noise = Noise(1)](int64_t x, int64_t y) { return x < flatWidth ? 90 : noise(x, y); };
}

// Rows with a gap between them, flush against a guard page. Every element starts as kCanary.
template <typename Element>
class Plane {
 public:
  // Bytes, words and floats can all hold this value exactly, so one canary serves every plane.
  static constexpr Element kCanary = 171;

  // The last row has no gap behind it, so that its last element is also the last of the buffer: 20
  // x 3 takes 2 * 23 + 20 = 66 elements.
  explicit Plane(Size size, Guard guard = Guard::kAfter)
      : buffer_(((size.height - 1) * (size.width + kGap) + size.width) * sizeof(Element), guard),
        view_{buffer_.Data<Element>(), size.width, size.height, size.width + kGap} {
    std::fill_n(view_.data, buffer_.Size() / sizeof(Element), kCanary);
  }

  // A const plane can still be written, since const covers the view and not the elements.
  Element& At(int64_t x, int64_t y) const { return view_.data[y * view_.pitch + x]; }
  const pat::WindowedBufferView<Element>& View() const { return view_; }
  pat::ImageView Pixels() const { return {view_.data, view_.width, view_.height, view_.pitch}; }

  void Paint(const PixelSource& source) const {
    for (int64_t y = 0; y < view_.height; ++y) {
      for (int64_t x = 0; x < view_.width; ++x) At(x, y) = source(x, y);
    }
  }

  // Compares every element, the gaps too, bit for bit; but any NaN equals any other. No value means: untouched.
  testing::AssertionResult Holds(const std::function<std::optional<Element>(int64_t x, int64_t y)>& expected) const {
    for (size_t i = 0; i < buffer_.Size() / sizeof(Element); ++i) {
      const int64_t x = i % view_.pitch, y = i / view_.pitch;
      // Gaps never reach `expected`: with 20 columns and a pitch of 23, element 44 lies at (21, 1)
      // and must still hold the canary. The conversion to double is exact, and comparing its bits
      // tells -0 from 0.
      const double wanted = (x < view_.width ? expected(x, y) : std::nullopt).value_or(kCanary);
      const double found = At(x, y);
      if (std::isnan(wanted) ? std::isnan(found) : std::bit_cast<uint64_t>(wanted) == std::bit_cast<uint64_t>(found)) {
        continue;
      }
      return testing::AssertionFailure() << "(" << x << ", " << y << ") holds " << found << ", not " << wanted;
    }
    return testing::AssertionSuccess();
  }

  bool IsUntouched() const {
    return Holds([](int64_t, int64_t) { return std::nullopt; });
  }

 private:
  static constexpr int64_t kGap = 3;

  // Must be declared before `view_`, whose initializer takes the address of its data.
  GuardedBuffer buffer_;
  pat::WindowedBufferView<Element> view_;
};

// Sums over the samples of one window: the image pixels, their squares, their products with the
// model, and image minus model with its sign.
struct BruteForceSums {
  double sx, sxx, sxy, difference;
};

// An image, a model with its statistics, perhaps a mask, and the brute-force sums of every position.
class Scene {
 public:
  struct Setup {
    Size model;
    Size positions;
    PixelSource paintImage = Noise(1);
    PixelSource paintModel = Noise(2);
    Guard guard = Guard::kAfter;
    bool masked = false;
    // Samples only every step-th row and column, counted from the top left corner of the model.
    int64_t step = 1;
  };

  explicit Scene(const Setup& setup)
      : setup_(setup),
        image_({setup.model.width + setup.positions.width - 1, setup.model.height + setup.positions.height - 1},
               setup.guard),
        modelPixels_(setup.model, setup.guard),
        mask_(setup.model, setup.guard) {
    // All three planes must be painted before anything is summed, because the sums read them.
    // Without a mask the plane is 255 throughout, so every sample counts.
    image_.Paint(setup.paintImage);
    modelPixels_.Paint(setup.paintModel);
    mask_.Paint(setup.masked ? Speckles(3, 80) : Flat(255));
    // The model is summed as if it were the image, which makes `sx` and `sxx` its own statistics.
    // The model term is count * sxx - sx * sx: pixels 1, 0, 0 give 3 * 1 - 1 * 1 = 2.
    const BruteForceSums own = SumsOver(modelPixels_, 0, 0);
    int64_t count = 0;
    ForEachSample([&](int64_t, int64_t) { ++count; });
    model = {modelPixels_.Pixels(), count, own.sx, count * own.sxx - own.sx * own.sx};
    for (int64_t y = 0; y < setup.positions.height; ++y) {
      for (int64_t x = 0; x < setup.positions.width; ++x) sums_.push_back(SumsOver(image_, x, y));
    }
  }

  // Nothing where the model would leave the image.
  std::optional<BruteForceSums> SumsAt(int64_t x, int64_t y) const {
    // A result may be larger than the positions; for the surplus `HoldsScores` gets no sums and
    // expects the canary.
    if (x >= setup_.positions.width || y >= setup_.positions.height) return std::nullopt;
    return sums_[y * setup_.positions.width + x];
  }

  // The textbook coefficient, from the deviations of the pixels from their means.
  long double CoefficientAt(int64_t x, int64_t y) const {
    // Neither the window nor the model may be flat, or the quotient is 0 / 0. The count and sum of
    // the model must still be the true ones.
    const long double count = model.pixelCount;
    const long double imageMean = SumsAt(x, y)->sx / count, modelMean = model.modelSum / count;
    long double covariance = 0, imageVariance = 0, modelVariance = 0;
    ForEachSample([&](int64_t column, int64_t row) {
      const long double a = image_.At(x + column, y + row) - imageMean, b = modelPixels_.At(column, row) - modelMean;
      covariance += a * b;
      imageVariance += a * a;
      modelVariance += b * b;
    });
    return covariance / std::sqrt(imageVariance * modelVariance);
  }

  template <typename Element>
  pat::WindowedRequest<Element> Request(const Plane<Element>& result, pat::ScoreKind kind, pat::ScoreSubKind subKind,
                                        double scale) const {
    // The request points into this scene and into `result`, so both must outlive it. It carries a
    // mask only if the setup asked for one.
    const auto mask = setup_.masked ? std::optional(mask_.Pixels()) : std::nullopt;
    return {result.View(), image_.Pixels(), model, mask, kind, subKind, scale};
  }

  Size Positions() const { return setup_.positions; }
  int64_t Step() const { return setup_.step; }

  pat::WindowedModelView model{};  // a test may tamper with the statistics

 private:
  template <typename Visit>
  void ForEachSample(Visit visit) const {
    for (int64_t y = 0; y < setup_.model.height; y += setup_.step) {
      for (int64_t x = 0; x < setup_.model.width; x += setup_.step) {
        if (mask_.At(x, y) != 0) visit(x, y);
      }
    }
  }

  // Summing in integers keeps the values exact, and the conversion to double does too up to 2^53.
  // Only `plane` is shifted by `left` and `top`; the model is read from its own corner.
  BruteForceSums SumsOver(const Plane<uint8_t>& plane, int64_t left, int64_t top) const {
    int64_t sx = 0, sxx = 0, sxy = 0, difference = 0;
    ForEachSample([&](int64_t x, int64_t y) {
      const int64_t a = plane.At(left + x, top + y), b = modelPixels_.At(x, y);
      sx += a;
      sxx += a * a;
      sxy += a * b;
      difference += a - b;
    });
    return {double(sx), double(sxx), double(sxy), double(difference)};
  }

  Setup setup_;
  Plane<uint8_t> image_;
  Plane<uint8_t> modelPixels_;
  Plane<uint8_t> mask_;
  std::vector<BruteForceSums> sums_;
};

// The five ways in which sums become stored values.
enum class Arithmetic { kAvx2Sum32, kAvx2Sum64, kSse41Sum32, kSse41Sum64, kRowRunner };

inline bool IsAvx2(Arithmetic arithmetic) {
  return arithmetic == Arithmetic::kAvx2Sum32 || arithmetic == Arithmetic::kAvx2Sum64;
}

// As far as the host's cap on the instruction set lets the tests use what the processor has.
inline bool CanRun(Arithmetic arithmetic) {
  return (HostCacheInquire(ProcessorItem::kFeatures) & (IsAvx2(arithmetic) ? kFeatureAvx2 : kFeatureSse)) != 0;
}

// Follows the order of operations of the chosen arithmetic, because results are compared bit for
// bit and one step rounded differently would show.
template <typename Element>
double ReferenceScore(const pat::WindowedRequest<Element>& request, Arithmetic arithmetic, const BruteForceSums& s) {
  const double n = request.model.pixelCount, sy = request.model.modelSum, t = request.model.modelTerm;
  const double scale = std::is_same_v<Element, float> ? 1 : request.scale;
  // std::fma rounds once, after the addition. So with AVX2 only n * sxy is rounded beforehand
  // here, and only sx * sx in the image term.
  const double numerator = IsAvx2(arithmetic) ? std::fma(-s.sx, sy, n * s.sxy) : n * s.sxy - s.sx * sy;
  double imageTerm = IsAvx2(arithmetic) ? std::fma(s.sxx, n, -(s.sx * s.sx)) : n * s.sxx - s.sx * s.sx;
  if (arithmetic == Arithmetic::kAvx2Sum64) imageTerm = std::max(imageTerm, 0.0);

  if (request.kind == pat::ScoreKind::kCovariance) return numerator;
  if (request.kind == pat::ScoreKind::kMeanDifference) return std::abs(s.difference) / n;
  const auto subKind = static_cast<int>(request.subKind);
  // Written as a negation so that a NaN numerator scores 0 as well.
  if (subKind >= 4002 && !(numerator > 0)) return 0;
  // Even sub-kinds give the coefficient, odd ones its square. A zero divisor scores 0, whereas NaN
  // fails the comparison and reaches the result.
  if (subKind % 2 == 0) return imageTerm * t == 0 ? 0 : numerator * scale / std::sqrt(imageTerm * t);
  // The scale sits in the divisor: numerator 1, image term 1, model term 98 and scale 49 give 1 /
  // (98 / 49) = 0.5. Multiplying by the rounded reciprocal instead can change the last bit, and
  // with it a tie.
  const double divisor = imageTerm * (arithmetic == Arithmetic::kSse41Sum32 ? t * (1 / scale) : t / scale);
  return divisor == 0 ? 0 : numerator * numerator / divisor;
}

template <typename Element>
Element ReferenceElement(const pat::WindowedRequest<Element>& request, Arithmetic arithmetic,
                         const BruteForceSums& sums) {
  const double score = ReferenceScore(request, arithmetic, sums);
  if constexpr (std::is_same_v<Element, float>) return static_cast<float>(score);
  // In the default rounding mode ties go to even; the row runner cuts the fraction off.
  const double whole = arithmetic == Arithmetic::kRowRunner ? std::trunc(score) : std::nearbyint(score);
  // NaN fails both comparisons and becomes INT32_MIN like any value out of range, as in the x86
  // conversion.
  const int32_t integer = whole >= INT32_MIN && whole <= INT32_MAX ? static_cast<int32_t>(whole) : INT32_MIN;
  if (arithmetic == Arithmetic::kRowRunner) return integer & 0xFFFF;
  // Saturated first, then stored in two's complement: -40000 becomes -32768, which is stored as
  // 32768.
  if (request.kind == pat::ScoreKind::kNormalized) return std::clamp(integer, -32768, 32767) & 0xFFFF;
  // For -1 the low bits are 65535, which AVX2 caps at 32767 and SSE4.1 keeps.
  return std::min(integer & 0xFFFF, IsAvx2(arithmetic) ? 32767 : 65535);
}

// Whether `result` holds the answer to `request`, and nothing else was written.
template <typename Element>
testing::AssertionResult HoldsScores(const Plane<Element>& result, const Scene& scene,
                                     const pat::WindowedRequest<Element>& request, Arithmetic arithmetic) {
  return result.Holds([&](int64_t x, int64_t y) -> std::optional<Element> {
    const std::optional<BruteForceSums> sums = scene.SumsAt(x, y);
    if (!sums) return std::nullopt;
    return ReferenceElement(request, arithmetic, *sums);
  });
}

struct Score {
  pat::ScoreKind kind;
  pat::ScoreSubKind subKind;
};

// The kernel tests index this list and the kernels of a family with the same number, so the order
// must match theirs.
inline constexpr Score kWholeMapScores[] = {{pat::ScoreKind{1}, pat::ScoreSubKind{4000}},
                                            {pat::ScoreKind{1}, pat::ScoreSubKind{4001}},
                                            {pat::ScoreKind{1}, pat::ScoreSubKind{4002}},
                                            {pat::ScoreKind{1}, pat::ScoreSubKind{4003}},
                                            {pat::ScoreKind{2}, pat::ScoreSubKind{0}}};

}  // namespace kov::test
