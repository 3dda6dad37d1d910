/*
 * Gives the AVX2 instantiations of the position sum templates ordinary function names. Members
 * differ in lane width, in the step and in whether a mask applies, all fixed at compile time.
 * Those taking a PositionSums or PositionSumsAround work on the caller's object, while those
 * taking a Placement return their result by value. The processor must support AVX2 before any of
 * them is called.
 */
#include "kernels/simd/avx2_traits.h"
#include "kernels/simd/position_sums_template.h"
#include "kernels/simd/sums_around_template.h"

namespace kov::pat {

void PositionSumsAroundAvx2(PositionSumsAround& around) { FillSumsAround<Avx2>(around); }

// FillCrossSum takes no step or mask tag, so one member per lane width is enough.
void PositionCrossSum32Avx2(PositionSums& position) { FillCrossSum<Avx2, uint32_t>(position); }
void PositionSums32Step1Avx2(PositionSums& position) { FillSums<Avx2, uint32_t, kStep1>(position); }
void PositionSums32Step1MaskedAvx2(PositionSums& position) { FillSums<Avx2, uint32_t, kStep1Masked>(position); }
void PositionSums32Step2Avx2(PositionSums& position) { FillSums<Avx2, uint32_t, kStep2>(position); }
void PositionSums32Step2MaskedAvx2(PositionSums& position) { FillSums<Avx2, uint32_t, kStep2Masked>(position); }

// Lanes of 64 bits serve totals that 32 bits cannot hold. Squares of 255 fit a 32-bit total for up
// to 66051 pixels, as 66051 * 65025 = 4294966275.
void PositionCrossSum64Avx2(PositionSums& position) { FillCrossSum<Avx2, uint64_t>(position); }
void PositionSums64Step1Avx2(PositionSums& position) { FillSums<Avx2, uint64_t, kStep1>(position); }
void PositionSums64Step1MaskedAvx2(PositionSums& position) { FillSums<Avx2, uint64_t, kStep1Masked>(position); }
void PositionSums64Step2Avx2(PositionSums& position) { FillSums<Avx2, uint64_t, kStep2>(position); }
void PositionSums64Step2MaskedAvx2(PositionSums& position) { FillSums<Avx2, uint64_t, kStep2Masked>(position); }

// Small stands for 32-bit lanes; a double holds such totals exactly.
SinglePositionSums SinglePositionSumsStep1SmallAvx2(const Placement& placement) {
  return SumsAsDoubles<Avx2, uint32_t, kStep1>(placement);
}
SinglePositionSums SinglePositionSumsStep2SmallAvx2(const Placement& placement) {
  return SumsAsDoubles<Avx2, uint32_t, kStep2>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep1SmallAvx2(const Placement& placement) {
  return SumsAsDoubles<Avx2, uint32_t, kStep1Masked>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep2SmallAvx2(const Placement& placement) {
  return SumsAsDoubles<Avx2, uint32_t, kStep2Masked>(placement);
}

// Large stands for 64-bit lanes, with the same tags as above.
SinglePositionSums SinglePositionSumsStep1LargeAvx2(const Placement& placement) {
  return SumsAsDoubles<Avx2, uint64_t, kStep1>(placement);
}
SinglePositionSums SinglePositionSumsStep2LargeAvx2(const Placement& placement) {
  return SumsAsDoubles<Avx2, uint64_t, kStep2>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep1LargeAvx2(const Placement& placement) {
  return SumsAsDoubles<Avx2, uint64_t, kStep1Masked>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep2LargeAvx2(const Placement& placement) {
  return SumsAsDoubles<Avx2, uint64_t, kStep2Masked>(placement);
}

// The difference members leave the lane width to the template, so there is no small and large
// pair.
SinglePositionSums SinglePositionDiffStep1Avx2(const Placement& placement) {
  return DifferenceAsDouble<Avx2, kStep1>(placement);
}
SinglePositionSums SinglePositionDiffStep2Avx2(const Placement& placement) {
  return DifferenceAsDouble<Avx2, kStep2>(placement);
}
SinglePositionSums SinglePositionDiffMaskStep1Avx2(const Placement& placement) {
  return DifferenceAsDouble<Avx2, kStep1Masked>(placement);
}
SinglePositionSums SinglePositionDiffMaskStep2Avx2(const Placement& placement) {
  return DifferenceAsDouble<Avx2, kStep2Masked>(placement);
}

}  // namespace kov::pat
