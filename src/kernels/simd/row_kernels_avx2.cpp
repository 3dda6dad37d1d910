/*
 * Instantiates the shared kernel templates with the AVX2 traits and gathers them in one constant
 * table, through whose function pointers callers reach this instruction set.
 */
#include "kernels/simd/avx2_traits.h"
#include "kernels/simd/cross_sums_template.h"
#include "kernels/simd/masked_sums_template.h"
#include "kernels/simd/row_kernels.h"
#include "kernels/simd/score_template.h"
#include "kernels/simd/sliding_sums_template.h"

namespace kov::pat {
namespace {

constexpr ScoreRule kFloatRule{.rounding = Rounding::kCurrentMode, .limit = kPerfectScore};
// Fusing forms each covariance and variance with one rounding fewer, so switching it off can
// change scores.
constexpr ScoreRule kDoubleRule{.rounding = Rounding::kCurrentMode, .limit = kPerfectScore, .fused = true};

}  // namespace

// Only the float scorer names other tail lanes, for a last group that fills half its vector.
constinit const RowKernels kAvx2RowKernels{
    .slide32 = kSlidingKernels<Avx2, uint32_t>,
    .slide64 = kSlidingKernels<Avx2, uint64_t>,
    .masked = {RunningSums<Avx2>, SumRuns<Avx2>},
    .crossSums = SumCrossRow<Avx2>,
    .score32InFloat = ScorePositions<kFloatRule, uint32_t, Avx2Floats, Sse2Floats>,
    .score32InDouble = ScorePositions<kDoubleRule, uint32_t, Avx2Doubles>,
    .score64InDouble = ScorePositions<kDoubleRule, uint64_t, Avx2Doubles>,
    .score32HalfUp = ScorePositions<kHalfUpRule, uint32_t, Avx2Doubles>,
};

}  // namespace kov::pat
