// The AVX2 part of turning colours into grey. Declarations only, so that the kernel file sees no inline function.
#pragma once

#include <cstdint>

namespace kov::host {

// Needs AVX2. The greys of the first pixels of `width` interleaved colours, eight at a time, the same as
// ((weights[0] * red + weights[1] * green) + weights[2] * blue) + 0.5 truncated, for the weights 0.299, 0.587 and
// 0.114 alone; `redAt` and `blueAt` are the bands' places in a pixel. `grey` may be `colours`. Reads no byte past the
// row. Returns how many pixels it did.
int64_t GreyOfColoursAvx2(const uint8_t* colours, int64_t width, uint8_t* grey, const double* weights, int redAt,
                          int blueAt);

}  // namespace kov::host
