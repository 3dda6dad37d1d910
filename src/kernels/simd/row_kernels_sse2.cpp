/*
 * Instantiates the shared kernel templates with the SSE2 traits and gathers them in one constant
 * table with the same slots as the AVX2 one.
 */
#include "kernels/simd/cross_sums_template.h"
#include "kernels/simd/masked_sums_template.h"
#include "kernels/simd/row_kernels.h"
#include "kernels/simd/score_template.h"
#include "kernels/simd/sliding_sums_template.h"
#include "kernels/simd/sse2_traits.h"

namespace kov::pat {
namespace {

// Truncation drops the fraction, so a quotient of 812.9 scores 812.
constexpr ScoreRule kFloatRule{.rounding = Rounding::kTruncate, .limit = kPerfectScore};
// Packing to words already saturates at INT16_MAX, so this limit cuts nothing and scores above
// kPerfectScore stay.
constexpr ScoreRule kDoubleRule{.rounding = Rounding::kCurrentMode, .limit = INT16_MAX};

}  // namespace

constinit const RowKernels kSse2RowKernels{
    .slide32 = kSlidingKernels<Sse2, uint32_t>,
    .slide64 = kSlidingKernels<Sse2, uint64_t>,
    .masked = {RunningSums<Sse2>, SumRuns<Sse2>},
    .crossSums = SumCrossRow<Sse2>,
    .score32InFloat = ScorePositions<kFloatRule, uint32_t, Sse2Floats>,
    .score32InDouble = ScorePositions<kDoubleRule, uint32_t, Sse2Doubles>,
    .score64InDouble = ScorePositions<kDoubleRule, uint64_t, Sse2Doubles>,
    .score32HalfUp = ScorePositions<kHalfUpRule, uint32_t, Sse2Doubles>,
};

}  // namespace kov::pat
