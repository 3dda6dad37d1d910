/*
 * Looks up the kernel for a row runner in constant tables, one per instruction set.
 * ChoosePositionKernel first settles the family by the model's width and the allowed paths, then a
 * group by score kind and model area, and last an entry by mask and step. The work threshold comes
 * from the same family and step, so it always belongs to the chosen kernel. The tables hold
 * functions that read the host's thresholds, not the numbers, so each choice sees the value
 * current at its call.
 */
#include "kernels_windowed/position_kernel_choice.h"

#include "host/host_api.h"

namespace kov::pat {
namespace {

// Compared with the model's width in pixels, whatever the step. With both sets allowed, a width of
// 32 takes AVX2, 31 takes SSE2 and 7 takes the plain code.
constexpr int64_t kMinAvx2ModelWidth = 32;
constexpr int64_t kMinSse2ModelWidth = 8;

// The tables fill these fields by position, and all four have one type. A swapped pair would still
// compile and run the wrong kernel, so keep the order.
struct KernelsBySampling {
  SinglePositionSumsFn step1;
  SinglePositionSumsFn step2;
  SinglePositionSumsFn maskedStep1;
  SinglePositionSumsFn maskedStep2;

  // Any step but 1 is taken as 2, so the step has to be checked before it gets here.
  SinglePositionSumsFn For(ModelSampling sampling) const {
    if (sampling.masked) return sampling.step == 1 ? maskedStep1 : maskedStep2;
    return sampling.step == 1 ? step1 : step2;
  }
};

struct ThresholdsByStep {
  double (*step1)();
  double (*step2)();

  double For(ModelSampling sampling) const { return sampling.step == 1 ? step1() : step2(); }
};

// The small and large sums differ in the model area they serve. Differences have a single group
// for all areas.
struct KernelFamily {
  KernelsBySampling smallSums;
  KernelsBySampling largeSums;
  KernelsBySampling differences;
  ThresholdsByStep sumsThresholds;
  ThresholdsByStep differenceThresholds;
  WindowedStatus statusOnCaller;
};

constexpr KernelFamily kAvx2Kernels{
    .smallSums = {SinglePositionSumsStep1SmallAvx2, SinglePositionSumsStep2SmallAvx2,
                  SinglePositionSumsMaskStep1SmallAvx2, SinglePositionSumsMaskStep2SmallAvx2},
    .largeSums = {SinglePositionSumsStep1LargeAvx2, SinglePositionSumsStep2LargeAvx2,
                  SinglePositionSumsMaskStep1LargeAvx2, SinglePositionSumsMaskStep2LargeAvx2},
    .differences = {SinglePositionDiffStep1Avx2, SinglePositionDiffStep2Avx2, SinglePositionDiffMaskStep1Avx2,
                    SinglePositionDiffMaskStep2Avx2},
    .sumsThresholds = {ReadThresholdPositionSumsAvx2, ReadThresholdPositionSumsAvx2Step2},
    .differenceThresholds = {ReadThresholdPositionDiffAvx2, ReadThresholdPositionDiffAvx2Step2},
    .statusOnCaller = WindowedStatus::kAvx2,
};

constexpr KernelFamily kSse2Kernels{
    .smallSums = {SinglePositionSumsStep1SmallSse, SinglePositionSumsStep2SmallSse, SinglePositionSumsMaskStep1SmallSse,
                  SinglePositionSumsMaskStep2SmallSse},
    .largeSums = {SinglePositionSumsStep1LargeSse, SinglePositionSumsStep2LargeSse, SinglePositionSumsMaskStep1LargeSse,
                  SinglePositionSumsMaskStep2LargeSse},
    .differences = {SinglePositionDiffStep1Sse, SinglePositionDiffStep2Sse, SinglePositionDiffMaskStep1Sse,
                    SinglePositionDiffMaskStep2Sse},
    .sumsThresholds = {ReadThresholdPositionSumsSse2, ReadThresholdPositionSumsSse2},
    .differenceThresholds = {ReadThresholdPositionDiffSse2, ReadThresholdPositionDiffSse2},
    .statusOnCaller = WindowedStatus::kSse2,
};

// Small and large sums name the same functions here, so the model's area makes no difference to
// this family.
constexpr KernelFamily kPlainKernels{
    .smallSums = {SinglePositionSumsStep1, SinglePositionSumsStep2, SinglePositionSumsMaskStep1,
                  SinglePositionSumsMaskStep2},
    .largeSums = {SinglePositionSumsStep1, SinglePositionSumsStep2, SinglePositionSumsMaskStep1,
                  SinglePositionSumsMaskStep2},
    .differences = {SinglePositionDiffStep1, SinglePositionDiffStep2, SinglePositionDiffMaskStep1,
                    SinglePositionDiffMaskStep2},
    .sumsThresholds = {ReadThresholdPositionSumsC, ReadThresholdPositionSumsC},
    .differenceThresholds = {ReadThresholdPositionDiffC, ReadThresholdPositionDiffC},
    .statusOnCaller = WindowedStatus::kPlain,
};

// Goes from widest to narrowest, so a set that is not allowed just passes the model on: a width of
// 40 without AVX2 still gets SSE2 if that is allowed. The tables are constants, so the returned
// reference stays valid.
const KernelFamily& FamilyFor(int64_t modelWidth, WindowedPaths paths) {
  if (Allows(paths, WindowedPaths::kAvx2) && modelWidth >= kMinAvx2ModelWidth) return kAvx2Kernels;
  if (Allows(paths, WindowedPaths::kSse2) && modelWidth >= kMinSse2ModelWidth) return kSse2Kernels;
  return kPlainKernels;
}

}  // namespace

double ReadThresholdPositionSumsAvx2() { return HostMpPositionSumsThresholdAvx2; }
double ReadThresholdPositionSumsAvx2Step2() { return HostMpPositionSumsThresholdAvx2Step2; }
double ReadThresholdPositionDiffAvx2() { return HostMpPositionDiffThresholdAvx2; }
double ReadThresholdPositionDiffAvx2Step2() { return HostMpPositionDiffThresholdAvx2Step2; }
double ReadThresholdPositionSumsSse2() { return HostMpPositionSumsThresholdSse2; }
double ReadThresholdPositionDiffSse2() { return HostMpPositionDiffThresholdSse2; }
double ReadThresholdPositionSumsC() { return HostMpPositionSumsThresholdC; }
double ReadThresholdPositionDiffC() { return HostMpPositionDiffThresholdC; }
uint8_t PositionThresholdsByte() { return UINT8_MAX; }

PositionKernelChoice ChoosePositionKernel(const ImageView& model, ScoreKind kind, ModelSampling sampling,
                                          WindowedPaths paths) {
  const KernelFamily& family = FamilyFor(model.width, paths);
  // Leaves before the area is looked at, because the difference kernels are not split by model
  // size.
  if (kind == ScoreKind::kMeanDifference) {
    return {family.differences.For(sampling), family.differenceThresholds.For(sampling), family.statusOnCaller};
  }
  // Counts the whole rectangle, including pixels that a mask leaves out. A model of exactly the
  // limit already takes the large sums.
  const bool isSmall = model.width * model.height < kMaxPixelsFor32BitSums;
  const KernelsBySampling& sums = isSmall ? family.smallSums : family.largeSums;
  return {sums.For(sampling), family.sumsThresholds.For(sampling), family.statusOnCaller};
}

}  // namespace kov::pat
