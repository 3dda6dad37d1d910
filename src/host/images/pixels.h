// Reading, writing and copying pixels of any type.
#pragma once

#include <array>

#include "host/images/view.h"

namespace kov::host {

inline constexpr int64_t kMaxBands = 3;

// A pixel's value in every band. A grey is the same in all.
using Color = std::array<double, kMaxBands>;

// Of a grey level or a K_COLOR_RGB.
Color ColorOfCode(int64_t code);

// Rounded and saturated; NaN gives 0.
uint8_t ToByte(double value);

// The point must lie in the view. Writing rounds and saturates, and turns a colour into its grey for one band.
Color ReadPixel(const View& view, PixelPoint point);
void WritePixel(const View& view, PixelPoint point, const Color& color);

void FillPixels(const View& view, const Color& color);

// The order of the bands of interleaved colour bytes.
enum class BandOrder { kRgb, kBgr };

// The grey of each of `width` pixels of interleaved colour bytes, just as WritePixel gives it for one band. `grey` may
// be `colours` itself.
void GreyOfColours(const uint8_t* colours, int64_t width, uint8_t* grey, BandOrder order = BandOrder::kRgb);

// The top-left rectangle that both have in common. They may overlap and differ in type and bands.
void CopyPixels(const View& source, const View& destination);

}  // namespace kov::host
