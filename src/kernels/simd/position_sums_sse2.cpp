/*
 * Gives the SSE2 instantiations of the position sum templates ordinary function names, with lane
 * width, step and masking fixed at compile time. Members with a PositionSums or PositionSumsAround
 * parameter work on the caller's object; members with a Placement parameter return their result.
 * Apart from one forwarding member, each function is a single template call, so a change in how
 * sums are formed belongs in the templates.
 */
#include "kernels/simd/position_sums_template.h"
#include "kernels/simd/sse2_traits.h"
#include "kernels/simd/sums_around_template.h"

namespace kov::pat {

void PositionSumsAroundSse(PositionSumsAround& around) { FillSumsAround<Sse2>(around); }

void PositionCrossSum32Sse(PositionSums& position) { FillCrossSum<Sse2, uint32_t>(position); }
// Forwards to the member above, so both names give the same cross sum.
void PositionCrossSum32SseNarrow(PositionSums& position) { PositionCrossSum32Sse(position); }
void PositionSums32Step1Sse(PositionSums& position) { FillSums<Sse2, uint32_t, kStep1>(position); }
void PositionSums32Step1MaskedSse(PositionSums& position) { FillSums<Sse2, uint32_t, kStep1Masked>(position); }
void PositionSums32Step2Sse(PositionSums& position) { FillSums<Sse2, uint32_t, kStep2>(position); }
void PositionSums32Step2MaskedSse(PositionSums& position) { FillSums<Sse2, uint32_t, kStep2Masked>(position); }

// The 64-bit members matter once totals outgrow 32 bits. A 256 x 256 area of 255s still fits, with
// squares adding up to 65536 * 65025 = 4261478400, but 257 x 258 does not.
void PositionCrossSum64Sse(PositionSums& position) { FillCrossSum<Sse2, uint64_t>(position); }
void PositionSums64Step1Sse(PositionSums& position) { FillSums<Sse2, uint64_t, kStep1>(position); }
void PositionSums64Step1MaskedSse(PositionSums& position) { FillSums<Sse2, uint64_t, kStep1Masked>(position); }
void PositionSums64Step2Sse(PositionSums& position) { FillSums<Sse2, uint64_t, kStep2>(position); }
void PositionSums64Step2MaskedSse(PositionSums& position) { FillSums<Sse2, uint64_t, kStep2Masked>(position); }

// The small members use 32-bit lanes, so the caller must pick them only for placements whose
// totals fit.
SinglePositionSums SinglePositionSumsStep1SmallSse(const Placement& placement) {
  return SumsAsDoubles<Sse2, uint32_t, kStep1>(placement);
}
SinglePositionSums SinglePositionSumsStep2SmallSse(const Placement& placement) {
  return SumsAsDoubles<Sse2, uint32_t, kStep2>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep1SmallSse(const Placement& placement) {
  return SumsAsDoubles<Sse2, uint32_t, kStep1Masked>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep2SmallSse(const Placement& placement) {
  return SumsAsDoubles<Sse2, uint32_t, kStep2Masked>(placement);
}

// The large members repeat the four step and mask choices with 64-bit lanes.
SinglePositionSums SinglePositionSumsStep1LargeSse(const Placement& placement) {
  return SumsAsDoubles<Sse2, uint64_t, kStep1>(placement);
}
SinglePositionSums SinglePositionSumsStep2LargeSse(const Placement& placement) {
  return SumsAsDoubles<Sse2, uint64_t, kStep2>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep1LargeSse(const Placement& placement) {
  return SumsAsDoubles<Sse2, uint64_t, kStep1Masked>(placement);
}
SinglePositionSums SinglePositionSumsMaskStep2LargeSse(const Placement& placement) {
  return SumsAsDoubles<Sse2, uint64_t, kStep2Masked>(placement);
}

// Only the step and mask tag varies here; DifferenceAsDouble takes no lane type.
SinglePositionSums SinglePositionDiffStep1Sse(const Placement& placement) {
  return DifferenceAsDouble<Sse2, kStep1>(placement);
}
SinglePositionSums SinglePositionDiffStep2Sse(const Placement& placement) {
  return DifferenceAsDouble<Sse2, kStep2>(placement);
}
SinglePositionSums SinglePositionDiffMaskStep1Sse(const Placement& placement) {
  return DifferenceAsDouble<Sse2, kStep1Masked>(placement);
}
SinglePositionSums SinglePositionDiffMaskStep2Sse(const Placement& placement) {
  return DifferenceAsDouble<Sse2, kStep2Masked>(placement);
}

}  // namespace kov::pat
