/*
 * Instantiates the 2x2 averaging templates for AVX2; HalveRow passes rows with too few output
 * pixels for one vector to the narrower set.
 */
#include "kernels/decimation.h"
#include "kernels/simd/avx2_traits.h"
#include "kernels/simd/decimation_template.h"

namespace kov::pat {

void DecimateAverage2x2Avx2(const ImageView& source, const MutableImageView& half) { Decimate<Avx2>(source, half); }

void DecimateAverage2x2TwoLevelsAvx2(const ImageView& source, const MutableImageView& half,
                                     const MutableImageView& quarter) {
  DecimateTwice<Avx2>(source, half, quarter);
}

}  // namespace kov::pat
