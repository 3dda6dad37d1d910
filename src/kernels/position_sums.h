// The three correlation sums of a model at one position of an image. All kernels are exact and serve any width.
#pragma once

#include <array>
#include <cstdint>

#include "kernels/views.h"

namespace kov::pat {

enum class ProcessingPathFlags : int64_t;

// The caller fills in where to look; a position kernel fills in the sums. Don't-care pixels add to none of them.
struct PositionSums {
  const uint8_t* image = nullptr;  // the pixel under the model's top-left pixel
  int64_t imagePitch = 0;
  const ModelView* model = nullptr;
  int64_t step = 1;  // read by the any-step kernels only

  uint64_t s1 = 0;   // sum of the image pixels
  uint64_t s2 = 0;   // sum of their squares
  uint64_t s12 = 0;  // sum of their products with the model's pixels
};

using PositionSumsFn = void (*)(PositionSums& position);

// The sums of a model at a position and at its eight neighbours, one pixel apart, and the model's own: what a position
// kernel gives at each of the nine and laid over the model itself. The caller fills in where to look.
struct PositionSumsAround {
  const uint8_t* image = nullptr;  // the pixel under the model's top-left pixel at the middle position
  int64_t imagePitch = 0;
  const ModelView* model = nullptr;

  // Row by row, from the position one pixel up and one to the left.
  std::array<uint64_t, 9> s1{};
  std::array<uint64_t, 9> s2{};
  std::array<uint64_t, 9> s12{};
  uint64_t modelSum = 0;
  uint64_t modelSquares = 0;
};

using PositionSumsAroundFn = void (*)(PositionSumsAround& around);

// kPreset: the caller takes S1 and S2 from the window sums and wants only S12.
enum class WindowSumsSource { kKernel, kPreset };

// The kernel for a model level: the fastest that the flags allow. Never null: without a 16-bit copy of the model a
// preset is computed again, and steps other than 1 and 2 get an any-step kernel.
PositionSumsFn SelectModelSumKernel(WindowSumsSource source, const ModelView& model, int64_t step,
                                    ProcessingPathFlags flags);

// The kernel that sums the nine positions in one pass, for a model of at most kMaxPixelsFor32BitSums pixels that all
// count, read at every pixel; null for any other model, or where the flags allow no vectors. It reads the image only
// under the model at the nine positions.
PositionSumsAroundFn SelectSumsAroundKernel(const ModelView& model, int64_t step, ProcessingPathFlags flags);

// One family's kernel, or null in the two cases above. The 32-bit families are for at most kMaxPixelsFor32BitSums
// pixels that are cared for.
PositionSumsFn SelectPositionKernelC(WindowSumsSource source, const ModelView& model, int64_t step);
PositionSumsFn SelectPositionKernel32Sse(WindowSumsSource source, const ModelView& model, int64_t step);
PositionSumsFn SelectPositionKernel64Sse(WindowSumsSource source, const ModelView& model, int64_t step);
PositionSumsFn SelectPositionKernel32Avx2(WindowSumsSource source, const ModelView& model, int64_t step);
PositionSumsFn SelectPositionKernel64Avx2(WindowSumsSource source, const ModelView& model, int64_t step);

// Cross-sum kernels write S12 alone, over every pixel of the 16-bit copy; the vector ones use kImageReadSlack.
// Step-2 kernels take the pixels of even row and column.
void PositionCrossSumC(PositionSums& position);
void PositionSumsStep1C(PositionSums& position);
void PositionSumsStep1MaskedC(PositionSums& position);
void PositionSumsStep2C(PositionSums& position);
void PositionSumsStep2MaskedC(PositionSums& position);
void PositionSumsAnyStepC(PositionSums& position);
void PositionSumsAnyStepMaskedC(PositionSums& position);

void PositionSumsAroundSse(PositionSumsAround& around);
void PositionSumsAroundAvx2(PositionSumsAround& around);

void PositionCrossSum32Sse(PositionSums& position);
void PositionCrossSum32SseNarrow(PositionSums& position);  // models up to 8 wide
void PositionSums32Step1Sse(PositionSums& position);
void PositionSums32Step1MaskedSse(PositionSums& position);
void PositionSums32Step2Sse(PositionSums& position);
void PositionSums32Step2MaskedSse(PositionSums& position);

void PositionCrossSum64Sse(PositionSums& position);
void PositionSums64Step1Sse(PositionSums& position);
void PositionSums64Step1MaskedSse(PositionSums& position);
void PositionSums64Step2Sse(PositionSums& position);
void PositionSums64Step2MaskedSse(PositionSums& position);

void PositionCrossSum32Avx2(PositionSums& position);
void PositionSums32Step1Avx2(PositionSums& position);
void PositionSums32Step1MaskedAvx2(PositionSums& position);
void PositionSums32Step2Avx2(PositionSums& position);
void PositionSums32Step2MaskedAvx2(PositionSums& position);

void PositionCrossSum64Avx2(PositionSums& position);
void PositionSums64Step1Avx2(PositionSums& position);
void PositionSums64Step1MaskedAvx2(PositionSums& position);
void PositionSums64Step2Avx2(PositionSums& position);
void PositionSums64Step2MaskedAvx2(PositionSums& position);

}  // namespace kov::pat
