/*
 * Moves pixel values between element types and band counts. Single pixels pass through Color, a
 * double for each band: reading widens an element, writing rounds and saturates it and merges
 * colours into a grey for a one-band view. Bulk work avoids that path where it can: a fill
 * converts one pixel and then copies its bytes, a copy between views of one type can move whole
 * rows, and interleaved colour bytes become greys through a table or AVX2 code. The grey shortcut
 * has to match the single-pixel path, so a change to the weights or the rounding concerns both.
 */
#include "host/images/pixels.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "host/api/numbers.h"
#include "host/api/processor.h"
#include "host/images/grey_avx2.h"

namespace kov::host {
namespace {

// Calls visit(Element{}) for the C++ type of the pixels.
template <typename Visitor>
auto WithElementType(PixelType type, Visitor visit) {
  // A value that no case names is treated as kUint8 too. The return type is deduced, so a visitor
  // must return the same type for every element.
  switch (type) {
    case PixelType::kUint16:
      return visit(uint16_t{});
    case PixelType::kInt8:
      return visit(int8_t{});
    case PixelType::kFloat:
      return visit(float{});
    case PixelType::kDouble:
      return visit(double{});
    case PixelType::kUint8:
      break;
  }
  return visit(uint8_t{});
}

// Integers round half up, so 2.5 gives 3 and -2.5 gives -2, and are clamped before the cast, which
// would otherwise wrap: 300 becomes 255 in a uint8_t, not 44. Floating types keep their fraction,
// and an infinity becomes the largest finite value.
template <typename Element>
Element ToElement(double value) {
  using Limits = std::numeric_limits<Element>;
  if constexpr (std::is_integral_v<Element>) {
    const int64_t rounded = Truncate(std::floor(value + 0.5), Overflow::kSaturate);
    return static_cast<Element>(std::clamp<int64_t>(rounded, Limits::min(), Limits::max()));
  } else {
    return static_cast<Element>(std::clamp<double>(value, Limits::lowest(), Limits::max()));
  }
}

// Through memcpy, because an application's memory need not be aligned.
double ReadElement(const View& view, PixelPoint point, int64_t band) {
  return WithElementType(view.type, [&](auto element) {
    std::memcpy(&element, Row(view, point.y, band) + point.x * sizeof element, sizeof element);
    return static_cast<double>(element);
  });
}

void WriteElement(const View& view, PixelPoint point, int64_t band, double value) {
  WithElementType(view.type, [&](auto element) {
    element = ToElement<decltype(element)>(value);
    std::memcpy(Row(view, point.y, band) + point.x * sizeof element, &element, sizeof element);
  });
}

// The luma weights of ITU-R BT.601.
constexpr std::array kWeights = {0.299, 0.587, 0.114};
constexpr double kRedWeight = kWeights[0];
constexpr double kGreenWeight = kWeights[1];
constexpr double kBlueWeight = kWeights[2];

double GreyOf(const Color& color) {
  const auto [red, green, blue] = color;
  // The weights need not add up to exactly 1 in doubles, so equal bands are returned as they are.
  // A red of 255 alone gives 76.245.
  return red == green && green == blue ? red : kRedWeight * red + kGreenWeight * green + kBlueWeight * blue;
}

void CopyRows(const View& source, const View& destination) {
  for (int64_t band = 0; band < destination.bands; ++band) {
    for (int64_t y = 0; y < destination.height; ++y) {
      // The length is the destination's, so both views must have the same element type and the
      // source at least the destination's width and height.
      std::memcpy(Row(destination, y, band), Row(source, y, source.bands == 1 ? 0 : band), RowBytes(destination));
    }
  }
}

void ConvertPixels(const View& source, const View& destination) {
  for (int64_t y = 0; y < destination.height; ++y) {
    for (int64_t x = 0; x < destination.width; ++x) WritePixel(destination, {x, y}, ReadPixel(source, {x, y}));
  }
}

}  // namespace

Color ColorOfCode(int64_t code) {
  constexpr int64_t kRgbBits = 0xFFFFFF;
  const auto byte = [&](int shift) { return static_cast<double>(code >> shift & 0xFF); };
  // Red is the lowest byte: low bits 0x030201 give red 1, green 2 and blue 3. Any other code is a
  // grey level as a whole, not limited here.
  if ((code & ~kRgbBits) == K_COLOR_RGB_MARK) return {byte(0), byte(8), byte(16)};
  const auto grey = static_cast<double>(code);
  return {grey, grey, grey};
}

uint8_t ToByte(double value) { return ToElement<uint8_t>(value); }

Color ReadPixel(const View& view, PixelPoint point) {
  Color color;
  // Band 0 fills all three values first, so that a one-band view yields a grey.
  color.fill(ReadElement(view, point, 0));
  for (int64_t band = 1; band < view.bands; ++band) color[band] = ReadElement(view, point, band);
  return color;
}

void WritePixel(const View& view, PixelPoint point, const Color& color) {
  if (view.bands == 1) return WriteElement(view, point, 0, GreyOf(color));
  for (int64_t band = 0; band < view.bands; ++band) WriteElement(view, point, band, color[band]);
}

// The terms of GreyOf for each byte, the same doubles as it multiplies out.
struct GreyTerms {
  std::array<double, 256> red, green, blue;
};

constexpr GreyTerms kGreyTerms = [] {
  GreyTerms terms{};
  for (int value = 0; value < 256; ++value) {
    terms.red[value] = kRedWeight * value;
    terms.green[value] = kGreenWeight * value;
    terms.blue[value] = kBlueWeight * value;
  }
  return terms;
}();

template <int kRed, int kBlue>
void GreyOfColoursIn(const uint8_t* colours, int64_t width, uint8_t* grey) {
  int64_t x = 0;
  if ((HostCacheInquire(ProcessorItem::kFeatures) & kFeatureAvx2) != 0) {
    x = GreyOfColoursAvx2(colours, width, grey, kWeights.data(), kRed, kBlue);
  }
  // The vector code returns how many pixels it has done, and this loop does the rest. Going
  // forward lets `grey` be `colours` itself: pixel x writes byte x after reading bytes 3x to 3x +
  // 2, and later pixels read from 3x + 3 on.
  for (; x < width; ++x) {
    const uint8_t* colour = colours + 3 * x;
    const double value = kGreyTerms.red[colour[kRed]] + kGreyTerms.green[colour[1]] + kGreyTerms.blue[colour[kBlue]];
    // For 200, 100, 50 the sum is 59.8 + 58.7 + 5.7 = 124.2, and 124.7 truncates to 124.
    grey[x] = static_cast<uint8_t>(Truncate<int32_t>(value + 0.5));
  }
}

// GreyOf, rounded as ToElement rounds, from sums of the same terms in the same order. For sums of bytes, rounding half
// up is a truncation; equal bands give their value here too, since the weights' sum is off 1 by far less than half a
// level.
void GreyOfColours(const uint8_t* colours, int64_t width, uint8_t* grey, BandOrder order) {
  order == BandOrder::kRgb ? GreyOfColoursIn<0, 2>(colours, width, grey) : GreyOfColoursIn<2, 0>(colours, width, grey);
}

// Writes one pixel, doubles it along the first row, and copies that row to the others.
void FillPixels(const View& view, const Color& color) {
  // The view must have at least one pixel, as this write is not conditional.
  WritePixel(view, {0, 0}, color);
  const int64_t rowBytes = RowBytes(view);
  for (int64_t band = 0; band < view.bands; ++band) {
    uint8_t* first = Row(view, 0, band);
    // The two ranges never overlap, as no more than `done` bytes are copied. A row of 20 bytes
    // with 4-byte elements takes copies of 4, 8 and then the last 4.
    for (int64_t done = BytesPerElement(view.type); done < rowBytes; done *= 2) {
      std::memcpy(first + done, first, std::min(done, rowBytes - done));
    }
    for (int64_t y = 1; y < view.height; ++y) std::memcpy(Row(view, y, band), first, rowBytes);
  }
}

void CopyPixels(const View& source, const View& destination) {
  const auto [width, height] = CommonSize(SizeOf(source), SizeOf(destination));
  const View to = SubView(destination, {0, 0, width, height});
  // CopyRows uses memcpy, which forbids overlap, and ConvertPixels would read pixels that it had
  // already overwritten, so neither may read straight from a source that shares memory with `to`.
  const StableSource from(SubView(source, BoundsOf(to)), to);
  // Three bands into one need the weighted grey, so they are converted even when the types agree.
  const bool bytesFit = source.type == to.type && (source.bands == to.bands || source.bands == 1);
  bytesFit ? CopyRows(*from, to) : ConvertPixels(*from, to);
}

}  // namespace kov::host
