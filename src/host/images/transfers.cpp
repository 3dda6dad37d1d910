// Moving pixels between buffers and to or from plain memory.
#include <cmath>

#include "host/api/numbers.h"
#include "host/images/buffer.h"
#include "host/images/pixels.h"

namespace kov {

using namespace host;

namespace {

bool IsEmpty(PixelRect area) { return area.width == 0 || area.height == 0; }

// The caller's memory, seen as the packed copy of an area.
View PackedView(const View& buffer, PixelRect area, const void* memory, size_t bytes) {
  // Clip changes every rectangle that sticks out, so comparing its result with the area detects
  // this. In an image 10 pixels wide, x = 8 with width 4 is cut to width 2 and refused.
  Require(Clip(area, buffer) == area, L"The area does not lie in the image.");
  const View part = SubView(buffer, area);
  Require(memory != nullptr, L"The pixel address is null.");
  // Rows are packed without padding and bands follow one another, so 4 by 3 pixels in 3 bands of
  // one-byte elements need 36 bytes.
  Require(static_cast<size_t>(RowBytes(part) * part.height * part.bands) <= bytes,
          L"The memory is too small for the pixels.");
  return ViewLike(part, memory, RowBytes(part));
}

PixelRect BoundsOfBuffer(KovId buffer) { return BoundsOf(Get<Buffer>(buffer).Pixels()); }

// In integer buffers a value from K_COLOR_RGB_MARK upwards is a packed colour code, and smaller
// values go to all three components. Floating-point buffers can hold such large numbers as
// ordinary pixels, so there the value is never decoded.
Color ColorOfValue(double value, PixelType type) {
  const bool isInteger = type != PixelType::kFloat && type != PixelType::kDouble;
  if (isInteger && value >= K_COLOR_RGB_MARK) return ColorOfCode(Truncate(value, Overflow::kSaturate));
  return {value, value, value};
}

// Only a mask byte of exactly 255 copies a pixel; 254 leaves the target as it was, as does lying
// outside the size common to all three views. The mask must have one byte per pixel, because its
// row is indexed directly by x.
void CopyWhereSet(const View& source, const View& target, const View& mask) {
  const PixelSize size = CommonSize(CommonSize(SizeOf(source), SizeOf(target)), SizeOf(mask));
  for (int64_t y = 0; y < size.height; ++y) {
    for (int64_t x = 0; x < size.width; ++x) {
      if (Row(mask, y)[x] == UINT8_MAX) WritePixel(target, {x, y}, ReadPixel(source, {x, y}));
    }
  }
}

}  // namespace

void HostBufCopy(KovId source, KovId destination) { HostBufCopyOffset(source, destination, {0, 0}); }

void HostBufCopyRegion(KovId source, KovId destination, PixelRect area) {
  Serve([&] {
    const View& from = Get<Buffer>(source).Pixels();
    auto& to = Get<Buffer>(destination);
    Require(area.width >= 0 && area.height >= 0, L"The width and height must not be negative.");
    // The area has the same coordinates in both buffers, so one rectangle clipped to both serves
    // as source and as target.
    const PixelRect inBoth = Clip(Clip(area, from), to.Pixels());
    if (!IsEmpty(inBoth)) CopyPixels(SubView(from, inBoth), SubView(to.Modify(), inBoth));
  });
}

void HostBufCopyOffset(KovId source, KovId destination, PixelPoint offset) {
  Serve([&] {
    const View& from = Get<Buffer>(source).Pixels();
    auto& to = Get<Buffer>(destination);
    const PixelRect covered = Clip({offset.x, offset.y, from.width, from.height}, to.Pixels());
    if (IsEmpty(covered)) return;
    // Moves the clipped rectangle back into source coordinates. With offset.x = -3, a source 10
    // wide and a destination 8 wide, covered is x = 0, width 7, and taken starts at x = 3.
    const PixelRect taken{covered.x - offset.x, covered.y - offset.y, covered.width, covered.height};
    CopyPixels(SubView(from, taken), SubView(to.Modify(), covered));
  });
}

bool HostBufGet2d(KovId buffer, PixelRect area, void* memory, size_t bytes) {
  return Serve([&] {
    const View& from = Get<Buffer>(buffer).Pixels();
    // An empty area succeeds before the memory is looked at, so a null address is accepted here. A
    // negative size is not empty and fails the comparison in PackedView.
    if (IsEmpty(area)) return true;
    const View to = PackedView(from, area, memory, bytes);
    CopyPixels(SubView(from, area), to);
    return true;
  });
}

bool HostBufPut2d(KovId buffer, PixelRect area, const void* memory, size_t bytes) {
  return Serve([&] {
    auto& to = Get<Buffer>(buffer);
    if (IsEmpty(area)) return true;
    // The area and the memory are checked against Pixels(), ahead of the call to Modify().
    const View from = PackedView(to.Pixels(), area, memory, bytes);
    CopyPixels(from, SubView(to.Modify(), area));
    return true;
  });
}

bool HostBufGet(KovId buffer, void* memory, size_t bytes) {
  return Serve([&] { return HostBufGet2d(buffer, BoundsOfBuffer(buffer), memory, bytes); });
}

bool HostBufPut(KovId buffer, const void* memory, size_t bytes) {
  return Serve([&] { return HostBufPut2d(buffer, BoundsOfBuffer(buffer), memory, bytes); });
}

void HostBufClear(KovId buffer, double value) {
  Serve([&] {
    const View& view = Get<Buffer>(buffer).Modify();
    FillPixels(view, ColorOfValue(value, view.type));
  });
}

void HostBufCombine(KovId source, KovId target, KovId mask) {
  Serve([&] {
    auto& to = Get<Buffer>(target);
    // Source and mask may both share memory with the target. Each is made stable before the first
    // write, otherwise pixels already written could be read again as input or as mask.
    const StableSource from(Get<Buffer>(source).Pixels(), to.Pixels());
    const StableSource where(GetMono8(mask).Pixels(), to.Pixels());
    CopyWhereSet(*from, to.Modify(), *where);
  });
}

}  // namespace kov
