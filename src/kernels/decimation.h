// Halving of an image in both directions. Every pixel is the mean of a 2 x 2 block, rounded half up; an odd last row
// or column is dropped. All members give the same bytes, need no alignment, and touch nothing outside their rows.
//
// The sizes follow from the source alone: source.width / 2 by source.height / 2 pixels are written to `half`, and half
// of that again to `quarter`, which is reduced from the rounded half. No destination may overlap the source.
#pragma once

#include "kernels/views.h"

namespace kov::pat {

void DecimateAverage2x2C(const ImageView& source, const MutableImageView& half);
void DecimateAverage2x2Sse(const ImageView& source, const MutableImageView& half);
void DecimateAverage2x2Avx2(const ImageView& source, const MutableImageView& half);

// Both levels in one pass over the source.
void DecimateAverage2x2TwoLevelsSse(const ImageView& source, const MutableImageView& half,
                                    const MutableImageView& quarter);
void DecimateAverage2x2TwoLevelsAvx2(const ImageView& source, const MutableImageView& half,
                                     const MutableImageView& quarter);

// The AVX2 member when the processor's feature word allows it, else the SSE2 member.
void DecimateAverage2x2(const ImageView& source, const MutableImageView& half);
void DecimateAverage2x2TwoLevels(const ImageView& source, const MutableImageView& half,
                                 const MutableImageView& quarter);

}  // namespace kov::pat
