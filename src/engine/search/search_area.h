// The target pixels that a model covers while its centre moves through a box.
#pragma once

#include "engine/search/search_context.h"

namespace kov::pat {

struct SearchArea {
  PositionBox box;   // the positions that can be scored; nothing else is set when it is empty
  PixelRect extent;  // of the pixels, in the level's coordinates
  ImageView pixels;  // followed by kImageReadSlack readable bytes

  bool IsEmpty() const { return box.IsEmpty(); }
};

// Where the model would overhang the level, either the box shrinks or the pixels are a copy padded with black, as the
// plan says. A copy holds until the next call. Fails with kNoMemory.
Status ExtractSearchArea(const SearchContext& search, int level, const PositionBox& box, SearchArea& area);

}  // namespace kov::pat
