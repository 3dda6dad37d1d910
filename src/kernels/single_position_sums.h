// Sums over one placement of a model, from bare buffers and as doubles, for the windowed correlation.
//
// All members are exact, serve any width, and read nothing outside the rows of the window. Step 2 takes the pixels of
// even row and column. Mask members take only the pixels whose mask byte is 255; the others do not read the mask.
#pragma once

#include <cstdint>

namespace kov::pat {

struct Placement {
  const uint8_t* image = nullptr;  // the pixel under the model's top-left pixel
  int64_t imagePitch = 0;
  const uint8_t* model = nullptr;
  int64_t modelPitch = 0;
  const uint8_t* mask = nullptr;  // 255 = use, 0 = ignore
  int64_t maskPitch = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// A sums member gives the first three, a difference member the last; the rest is 0.
struct SinglePositionSums {
  double s1 = 0;          // sum of the image pixels
  double s2 = 0;          // sum of their squares
  double s12 = 0;         // sum of their products with the model's pixels
  double difference = 0;  // sum of image pixel minus model pixel
};

using SinglePositionSumsFn = SinglePositionSums (*)(const Placement& placement);

SinglePositionSums SinglePositionSumsStep1(const Placement& placement);
SinglePositionSums SinglePositionSumsStep2(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep1(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep2(const Placement& placement);
SinglePositionSums SinglePositionDiffStep1(const Placement& placement);
SinglePositionSums SinglePositionDiffStep2(const Placement& placement);
SinglePositionSums SinglePositionDiffMaskStep1(const Placement& placement);
SinglePositionSums SinglePositionDiffMaskStep2(const Placement& placement);

// The Small members sum in 32 bits, and are for windows of fewer than kMaxPixelsFor32BitSums pixels.
SinglePositionSums SinglePositionSumsStep1SmallSse(const Placement& placement);
SinglePositionSums SinglePositionSumsStep2SmallSse(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep1SmallSse(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep2SmallSse(const Placement& placement);
SinglePositionSums SinglePositionSumsStep1LargeSse(const Placement& placement);
SinglePositionSums SinglePositionSumsStep2LargeSse(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep1LargeSse(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep2LargeSse(const Placement& placement);
SinglePositionSums SinglePositionDiffStep1Sse(const Placement& placement);
SinglePositionSums SinglePositionDiffStep2Sse(const Placement& placement);
SinglePositionSums SinglePositionDiffMaskStep1Sse(const Placement& placement);
SinglePositionSums SinglePositionDiffMaskStep2Sse(const Placement& placement);

SinglePositionSums SinglePositionSumsStep1SmallAvx2(const Placement& placement);
SinglePositionSums SinglePositionSumsStep2SmallAvx2(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep1SmallAvx2(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep2SmallAvx2(const Placement& placement);
SinglePositionSums SinglePositionSumsStep1LargeAvx2(const Placement& placement);
SinglePositionSums SinglePositionSumsStep2LargeAvx2(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep1LargeAvx2(const Placement& placement);
SinglePositionSums SinglePositionSumsMaskStep2LargeAvx2(const Placement& placement);
SinglePositionSums SinglePositionDiffStep1Avx2(const Placement& placement);
SinglePositionSums SinglePositionDiffStep2Avx2(const Placement& placement);
SinglePositionSums SinglePositionDiffMaskStep1Avx2(const Placement& placement);
SinglePositionSums SinglePositionDiffMaskStep2Avx2(const Placement& placement);

}  // namespace kov::pat
