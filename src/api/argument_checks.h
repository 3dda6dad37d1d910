// Checks that several exports share. Images are live.
#pragma once

#include <cstdint>

#include "api/frame/refusal.h"
#include "host/host_api.h"
#include "kov/kpat.h"

namespace kov::pat {

// For a value that no more particular message covers.
inline constexpr wchar_t kInvalidValueText[] = L"Invalid parameter specified.";
inline constexpr wchar_t kInvalidModeText[] = L"Invalid mode specified.";
inline constexpr wchar_t kInvalidModelSizeText[] = L"Invalid model size specified.";
inline constexpr wchar_t kThirdOutOfRangeText[] = L"Parameter 3 not in supported range.";
inline constexpr wchar_t kOutsideImageText[] = L"One parameter does not reside within the buffer's limits.";

inline Refusal CheckMono8(KovId image) { return Require(IsMono8(image), L"Supports only 8 bits unsigned images."); }

inline Refusal CheckModelType(int64_t modelType) {
  return Require(modelType == K_MODEL_CLASSIC || modelType == K_MODEL_OVERSCAN, L"Invalid model type specified.");
}

// The model type without the flag 8 that it may carry, which alone stands for K_MODEL_CLASSIC.
inline int64_t NormalizeModelType(int64_t modelType) {
  constexpr int64_t kTypeFlag = 8;
  return modelType == kTypeFlag ? K_MODEL_CLASSIC : modelType & ~kTypeFlag;
}

// Judges the number of pixels alone, so two negative sides pass.
inline Refusal CheckModelSize(int64_t width, int64_t height) {
  constexpr int64_t kFewestPixels = 4;
  constexpr int64_t kMostPixels = int64_t{1} << 47;
  int64_t pixels = 0;
  const bool overflows = __builtin_mul_overflow(width, height, &pixels);
  return Require(!overflows && pixels >= kFewestPixels && pixels <= kMostPixels, kInvalidModelSizeText);
}

inline Refusal CheckInsideImage(KovId image, const PixelRect& area) {
  const auto fits = [](int64_t start, int64_t length, int64_t limit) {
    return start >= 0 && length >= 1 && length <= limit - start;
  };
  return Require(fits(area.x, area.width, ImageWidth(image)) && fits(area.y, area.height, ImageHeight(image)),
                 kOutsideImageText);
}

}  // namespace kov::pat
