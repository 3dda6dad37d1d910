#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kov::pat::ui {

// Where each character of one line of text is drawn, when the line is laid out as a whole: in the order of the
// Unicode bidirectional algorithm, each run of one font, script and direction shaped as its script writes it.
struct LineLayout {
  // What one code point takes of the line, in pixels from the line's left end. The letters of a cluster that draws as
  // one share its width; marks and joiners take none of it and lie at the end of the letter that they belong to.
  struct Extent {
    int64_t left = 0;
    int64_t right = 0;
    bool rightToLeft = false;
  };

  std::vector<Extent> extents;  // one for each code point, in the order of the text
  int64_t width = 0;

  // Where the caret of a position is drawn: at the side of its character where that character begins in its own
  // direction, the right side in right-to-left text; at the end of the text, where the last character ends.
  int64_t CaretAt(size_t position) const;
  // The stretches that the code points [first, beyond) are drawn in, from left to right, those that touch joined.
  std::vector<std::pair<int64_t, int64_t>> Stretches(size_t first, size_t beyond) const;
};

}  // namespace kov::pat::ui
