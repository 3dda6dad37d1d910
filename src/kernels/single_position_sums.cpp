/*
 * Fixes the template arguments for the members that run without vector instructions. Each function
 * passes its placement on unchanged, and the step tag alone selects the sampling and whether the
 * mask counts. The sums use 64-bit totals, so the pixel limit of the Small members does not apply
 * here.
 */
#include "kernels/single_position_sums.h"

#include "kernels/simd/position_sums_template.h"

namespace kov::pat {

SinglePositionSums SinglePositionSumsStep1(const Placement& placement) {
  return SumsAsDoubles<Scalar, uint64_t, kStep1>(placement);
}
SinglePositionSums SinglePositionSumsStep2(const Placement& placement) {
  return SumsAsDoubles<Scalar, uint64_t, kStep2>(placement);
}
// The masked members need `mask` and `maskPitch` filled in, which a default Placement leaves null
// and 0.
SinglePositionSums SinglePositionSumsMaskStep1(const Placement& placement) {
  return SumsAsDoubles<Scalar, uint64_t, kStep1Masked>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep2(const Placement& placement) {
  return SumsAsDoubles<Scalar, uint64_t, kStep2Masked>(placement);
}

SinglePositionSums SinglePositionDiffStep1(const Placement& placement) {
  return DifferenceAsDouble<Scalar, kStep1>(placement);
}
SinglePositionSums SinglePositionDiffStep2(const Placement& placement) {
  return DifferenceAsDouble<Scalar, kStep2>(placement);
}
SinglePositionSums SinglePositionDiffMaskStep1(const Placement& placement) {
  return DifferenceAsDouble<Scalar, kStep1Masked>(placement);
}
SinglePositionSums SinglePositionDiffMaskStep2(const Placement& placement) {
  return DifferenceAsDouble<Scalar, kStep2Masked>(placement);
}

}  // namespace kov::pat
