/*
 * Instantiates the 2x2 averaging templates for SSE2, with HalveRow handing rows shorter than one
 * output vector to Sse2::Narrower and finally to scalar code.
 */
#include "kernels/decimation.h"
#include "kernels/simd/decimation_template.h"
#include "kernels/simd/sse2_traits.h"

namespace kov::pat {

void DecimateAverage2x2Sse(const ImageView& source, const MutableImageView& half) { Decimate<Sse2>(source, half); }

void DecimateAverage2x2TwoLevelsSse(const ImageView& source, const MutableImageView& half,
                                    const MutableImageView& quarter) {
  DecimateTwice<Sse2>(source, half, quarter);
}

}  // namespace kov::pat
