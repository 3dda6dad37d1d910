// Operations that look at one pixel at a time, and histograms.
#include "host/api/image_processing.h"
#include "host/images/buffer.h"
#include "host/images/pixels.h"

namespace kov {

using namespace host;

namespace {

struct Histogram : Object {
  static constexpr ObjectType kType = ObjectType::kHistogram;
  static constexpr const wchar_t* kWrongId = L"The id does not name a histogram.";

  Histogram() : Object(kType) {}

  HistogramCounts counts = {};
};

// Writes combine(first, second) over the size common to all three buffers and leaves the rest of
// the destination alone. Either input may overlap the destination, because both are made stable
// before the first write.
template <typename Operation>
void CombinePixels(KovId first, KovId second, KovId destination, Operation combine) {
  Buffer& to = GetMono8(destination);
  const StableSource a(GetMono8(first).Pixels(), to.Pixels());
  const StableSource b(GetMono8(second).Pixels(), to.Pixels());
  const View& written = to.Modify();
  const PixelSize size = CommonSize(CommonSize(SizeOf(*a), SizeOf(*b)), SizeOf(written));
  for (int64_t y = 0; y < size.height; ++y) {
    std::transform(Row(*a, y), Row(*a, y) + size.width, Row(*b, y), Row(written, y), combine);
  }
}

// Passes the source as both inputs and ignores the second pixel, which gives one-input operations
// the same overlap handling and clipping.
template <typename Operation>
void MapPixels(KovId source, KovId destination, Operation map) {
  CombinePixels(source, source, destination, [&](uint8_t pixel, uint8_t /*same*/) { return map(pixel); });
}

}  // namespace

void HostImShift(KovId source, KovId destination, double threshold) {
  // The comparison is strict and made in floating point: with threshold 100, pixel 99 becomes 255
  // and pixel 100 becomes 0.
  Serve([&] { MapPixels(source, destination, [=](uint8_t pixel) { return pixel < threshold ? UINT8_MAX : 0; }); });
}

void HostImGenerate(KovId first, KovId second, KovId destination, Combination combination) {
  // Only a mask byte of exactly 255 lets the pixel through; any other value writes 0 rather than
  // keeping the destination's pixel.
  constexpr auto kMask = [](uint8_t pixel, uint8_t mask) { return mask == UINT8_MAX ? pixel : 0; };
  // The bytes are added as int, so 200 + 100 reaches 300 and is limited to 255 instead of wrapping
  // to 44.
  constexpr auto kSaturatedSum = [](uint8_t a, uint8_t b) { return std::min(a + b, int{UINT8_MAX}); };
  Serve([&] {
    switch (combination) {
      case Combination::kMask:
        return CombinePixels(first, second, destination, kMask);
      case Combination::kGradientMagnitude:
        return CombinePixels(first, second, destination, kSaturatedSum);
    }
    RefuseUnknownItem();
  });
}

void HostImMatrixOp(KovId source, KovId destination, Replacement replacement, double value) {
  const bool replacesZeros = replacement == Replacement::kZeros;
  const uint8_t substitute = ToByte(value);
  Serve([&] {
    // One comparison serves both modes. With substitute 9, kZeros turns 0 into 9 and keeps 5; any
    // other replacement turns 5 into 9 and keeps 0.
    MapPixels(source, destination, [=](uint8_t pixel) { return (pixel == 0) == replacesZeros ? substitute : pixel; });
  });
}

KovId HostImAllocHistogram() {
  return Serve([] { return Register(std::make_unique<Histogram>()); });
}

void HostImHistogram(KovId image, KovId histogram) {
  Serve([&] {
    const View& view = GetMono8(image).Pixels();
    HistogramCounts& counts = Get<Histogram>(histogram).counts;
    // Each call starts from zero, so counts do not add up over several images. Both ids are looked
    // up before the old counts are cleared.
    counts = {};
    for (int64_t y = 0; y < view.height; ++y) {
      std::for_each_n(Row(view, y), view.width, [&](uint8_t pixel) { ++counts[pixel]; });
    }
  });
}

HistogramCounts HostImGetResult(KovId histogram) {
  // The lambda returns by value, so the counts are copied while still inside Serve.
  return Serve([&] { return Get<Histogram>(histogram).counts; });
}

void HostImFreeResult(KovId histogram) {
  Serve([&] { Free<Histogram>(histogram); });
}

}  // namespace kov
