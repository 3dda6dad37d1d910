/*
 * Chooses the function that computes a model's correlation sums at one position, and supplies the
 * plain kernels. SelectModelSumKernel settles the source of the sums, lets the flags and the
 * model's need for wide sums pick a family, and leaves the choice within the family to Select. A
 * null from there turns into an any-step kernel. The kernels defined here keep no state: they read
 * where to look from the struct they are given and write the sums back into it.
 */
#include "kernels/position_sums.h"

#include "kernels/plain_score.h"
#include "kernels/processor_info.h"
#include "kernels/simd/position_sums_template.h"

namespace kov::pat {
namespace {

struct KernelFamily {
  PositionSumsFn crossSum;
  PositionSumsFn step1;
  PositionSumsFn step1Masked;
  PositionSumsFn step2;
  PositionSumsFn step2Masked;
};

constexpr KernelFamily kPlain{PositionCrossSumC, PositionSumsStep1C, PositionSumsStep1MaskedC, PositionSumsStep2C,
                              PositionSumsStep2MaskedC};
constexpr KernelFamily kSse32{PositionCrossSum32Sse, PositionSums32Step1Sse, PositionSums32Step1MaskedSse,
                              PositionSums32Step2Sse, PositionSums32Step2MaskedSse};
constexpr KernelFamily kSse64{PositionCrossSum64Sse, PositionSums64Step1Sse, PositionSums64Step1MaskedSse,
                              PositionSums64Step2Sse, PositionSums64Step2MaskedSse};
constexpr KernelFamily kAvx32{PositionCrossSum32Avx2, PositionSums32Step1Avx2, PositionSums32Step1MaskedAvx2,
                              PositionSums32Step2Avx2, PositionSums32Step2MaskedAvx2};
constexpr KernelFamily kAvx64{PositionCrossSum64Avx2, PositionSums64Step1Avx2, PositionSums64Step1MaskedAvx2,
                              PositionSums64Step2Avx2, PositionSums64Step2MaskedAvx2};

// The preset case looks at neither step nor don't-care pixels, since a cross-sum kernel runs over
// the whole 16-bit copy. Each step tests its own count: a model with dontCareCount 5 but
// dontCareCount2 0 gets the masked kernel at step 1 and the unmasked one at step 2.
PositionSumsFn Select(const KernelFamily& family, WindowSumsSource source, const ModelView& model, int64_t step) {
  if (source == WindowSumsSource::kPreset) return model.wide.data != nullptr ? family.crossSum : nullptr;
  if (step == 1) return model.dontCareCount != 0 ? family.step1Masked : family.step1;
  if (step == 2) return model.dontCareCount2 != 0 ? family.step2Masked : family.step2;
  return nullptr;
}

// Returns a selector, not a kernel. AVX2 is tested first, so flags of 64 | 128 = 192 give an AVX2
// family. The plain selector serves both widths because its kernels sum in 64 bits.
auto FastestSelector(const ModelView& model, ProcessingPathFlags flags) {
  const bool wide = model.NeedsWideSums();
  if (Allows(flags, ProcessingPathFlags::kAvx2)) return wide ? SelectPositionKernel64Avx2 : SelectPositionKernel32Avx2;
  if (Allows(flags, ProcessingPathFlags::kSse)) return wide ? SelectPositionKernel64Sse : SelectPositionKernel32Sse;
  return SelectPositionKernelC;
}

void FillAnyStepSums(PositionSums& position, bool masked) {
  StoreTotals(SumEachPixel<CorrelationTotals>(PlacementOf(position), {position.step, masked}), position);
}

}  // namespace

PositionSumsFn SelectModelSumKernel(WindowSumsSource source, const ModelView& model, int64_t step,
                                    ProcessingPathFlags flags) {
  // A cross-sum kernel needs the 16-bit copy. If the source stayed kPreset, Select would return
  // null even at step 1, and the call would end in an any-step kernel instead of the family's
  // step-1 kernel.
  if (model.wide.data == nullptr) source = WindowSumsSource::kKernel;
  if (const PositionSumsFn kernel = FastestSelector(model, flags)(source, model, step)) return kernel;
  // Reached at step 3, for example, where Select has no entry. These kernels read position.step,
  // so the caller has to set it.
  return model.dontCareCount != 0 ? PositionSumsAnyStepMaskedC : PositionSumsAnyStepC;
}

PositionSumsAroundFn SelectSumsAroundKernel(const ModelView& model, int64_t step, ProcessingPathFlags flags) {
  const bool fits = step == 1 && model.dontCareCount == 0 && !model.NeedsWideSums();
  if (fits && Allows(flags, ProcessingPathFlags::kAvx2)) return PositionSumsAroundAvx2;
  if (fits && Allows(flags, ProcessingPathFlags::kSse)) return PositionSumsAroundSse;
  return nullptr;
}

PositionSumsFn SelectPositionKernelC(WindowSumsSource source, const ModelView& model, int64_t step) {
  return Select(kPlain, source, model, step);
}

PositionSumsFn SelectPositionKernel32Sse(WindowSumsSource source, const ModelView& model, int64_t step) {
  const PositionSumsFn kernel = Select(kSse32, source, model, step);
  // Only a preset request can yield crossSum, so the width test leaves the step kernels alone. A
  // null never equals crossSum and is passed on.
  return kernel == kSse32.crossSum && model.pixels.width <= kModelRowGroup ? PositionCrossSum32SseNarrow : kernel;
}

PositionSumsFn SelectPositionKernel64Sse(WindowSumsSource source, const ModelView& model, int64_t step) {
  return Select(kSse64, source, model, step);
}

PositionSumsFn SelectPositionKernel32Avx2(WindowSumsSource source, const ModelView& model, int64_t step) {
  return Select(kAvx32, source, model, step);
}

PositionSumsFn SelectPositionKernel64Avx2(WindowSumsSource source, const ModelView& model, int64_t step) {
  return Select(kAvx64, source, model, step);
}

void PositionCrossSumC(PositionSums& position) {
  position.s12 = PlainCrossSum(position.image, position.imagePitch, position.model->wide);
}

void PositionSumsStep1C(PositionSums& position) { FillSums<Scalar, uint64_t, kStep1>(position); }
void PositionSumsStep1MaskedC(PositionSums& position) { FillSums<Scalar, uint64_t, kStep1Masked>(position); }
void PositionSumsStep2C(PositionSums& position) { FillSums<Scalar, uint64_t, kStep2>(position); }
void PositionSumsStep2MaskedC(PositionSums& position) { FillSums<Scalar, uint64_t, kStep2Masked>(position); }
void PositionSumsAnyStepC(PositionSums& position) { FillAnyStepSums(position, false); }
void PositionSumsAnyStepMaskedC(PositionSums& position) { FillAnyStepSums(position, true); }

}  // namespace kov::pat
