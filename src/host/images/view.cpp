/*
 * Does the rectangle and address arithmetic for views, which describe pixels without owning them.
 * Clip makes a rectangle safe to pass to SubView, which only moves the start address and keeps
 * both pitches, so a part still steps through its parent's rows. StableSource compares address
 * spans and, if they meet, repacks the source into its own memory through ViewLike.
 */
#include "host/images/view.h"

#include <cstring>
#include <functional>
#include <utility>

namespace kov::host {
namespace {

// The start and the length of what [start, start + length) and [0, limit) have in common, for any arguments.
std::pair<int64_t, int64_t> ClipRange(int64_t start, int64_t length, int64_t limit) {
  if (length <= 0 || start >= limit) return {0, 0};
  // The operands have opposite signs here, so the sum cannot overflow. Start -3 and length 10 with
  // limit 8 give {0, 7}.
  if (start < 0) return {0, std::clamp<int64_t>(start + length, 0, limit)};
  return {start, std::min(length, limit - start)};
}

const uint8_t* EndOf(const View& view) { return Row(view, view.height - 1, view.bands - 1) + RowBytes(view); }

// Compares whole address spans, so two rectangles side by side in one image count as overlapping;
// that costs a copy but stays correct. std::less orders pointers into unrelated memory, which the
// built-in operator does not guarantee.
bool Overlap(const View& a, const View& b) {
  const std::less<const uint8_t*> before;
  return before(a.pixels, EndOf(b)) && before(b.pixels, EndOf(a));
}

}  // namespace

PixelRect Clip(PixelRect area, const View& view) {
  const auto [x, width] = ClipRange(area.x, area.width, view.width);
  const auto [y, height] = ClipRange(area.y, area.height, view.height);
  return width > 0 && height > 0 ? PixelRect{x, y, width, height} : PixelRect{};
}

View SubView(const View& view, PixelRect area) {
  View part = view;
  part.pixels = Row(view, area.y) + area.x * BytesPerElement(view.type);
  part.width = area.width;
  part.height = area.height;
  return part;
}

View ViewLike(const View& like, const void* memory, int64_t pitch) {
  View view = like;
  view.pixels = static_cast<uint8_t*>(const_cast<void*>(memory));
  view.pitch = pitch;
  view.bandPitch = pitch * like.height;
  return view;
}

StableSource::StableSource(const View& source, const View& destination) : view_(source) {
  if (!Overlap(source, destination)) return;
  copy_.resize(RowBytes(source) * source.height * source.bands);
  // view_ points into copy_ from here on, so copy_ must already have its final size and must not
  // be resized later.
  view_ = ViewLike(source, copy_.data(), RowBytes(source));
  for (int64_t band = 0; band < source.bands; ++band) {
    for (int64_t y = 0; y < source.height; ++y) std::memcpy(Row(view_, y, band), Row(source, y, band), view_.pitch);
  }
}

}  // namespace kov::host
