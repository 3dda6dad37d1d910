/*
 * Chooses between the AVX2 and SSE versions on each call, and builds the plain version from the
 * shared template.
 */
#include "kernels/decimation.h"

#include "kernels/processor_info.h"
#include "kernels/simd/decimation_template.h"

namespace kov::pat {

// Neither dispatcher below picks this one, so it runs only when called by name.
void DecimateAverage2x2C(const ImageView& source, const MutableImageView& half) { Decimate<Scalar>(source, half); }

void DecimateAverage2x2(const ImageView& source, const MutableImageView& half) {
  (ProcessorHasAvx2() ? DecimateAverage2x2Avx2 : DecimateAverage2x2Sse)(source, half);
}

void DecimateAverage2x2TwoLevels(const ImageView& source, const MutableImageView& half,
                                 const MutableImageView& quarter) {
  (ProcessorHasAvx2() ? DecimateAverage2x2TwoLevelsAvx2 : DecimateAverage2x2TwoLevelsSse)(source, half, quarter);
}

}  // namespace kov::pat
