// Rectangles of pixels that someone else owns.
#pragma once

#include <algorithm>
#include <vector>

#include "host/api/buffers.h"

namespace kov::host {

// The id of a view means nothing.
using View = ImageDescriptor;

inline PixelSize SizeOf(const View& view) { return {view.width, view.height}; }
inline PixelRect BoundsOf(const View& view) { return {0, 0, view.width, view.height}; }
inline int64_t RowBytes(const View& view) { return view.width * BytesPerElement(view.type); }

inline uint8_t* Row(const View& view, int64_t y, int64_t band = 0) {
  return view.pixels + band * view.bandPitch + y * view.pitch;
}

inline PixelSize CommonSize(PixelSize a, PixelSize b) {
  return {std::min(a.width, b.width), std::min(a.height, b.height)};
}

// The part of any rectangle that lies in the view; all zero if there is none.
PixelRect Clip(PixelRect area, const View& view);

// The area must lie in the view.
View SubView(const View& view, PixelRect area);

// Other memory with the size and format of `like`: rows a pitch apart, one band after the other.
View ViewLike(const View& like, const void* memory, int64_t pitch);

// A source that writing to the destination cannot change: the view itself, or a copy if the two overlap.
class StableSource {
 public:
  StableSource(const View& source, const View& destination);
  StableSource(const StableSource&) = delete;
  StableSource& operator=(const StableSource&) = delete;

  const View& operator*() const { return view_; }

 private:
  View view_;
  std::vector<uint8_t> copy_;
};

}  // namespace kov::host
