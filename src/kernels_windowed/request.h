// What a windowed correlation is asked for: the score of one model at every position of one image.
//
// Notation, here and in the kernels. N is the model's pixel count, Sy its sum and T its term. Sx and Sxx are the sum
// and the sum of squares of the image window under the model, Sxy the sum of the products of window and model.
//   numerator = N * Sxy - Sx * Sy     imageTerm = N * Sxx - Sx * Sx     r = numerator / sqrt(imageTerm * T)
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>

#include "kernels/views.h"

namespace kov::pat {

// Needs no alignment and no padding.
template <typename Element>
using WindowedBufferView = View<Element>;

// The statistics are used as they stand, never checked against the pixels.
struct WindowedModelView : ImageView {
  int64_t pixelCount;  // N: the pixels that take part
  double modelSum;     // Sy
  double modelTerm;    // T = N * Syy - Sy * Sy
};

enum class ScoreKind : int64_t {
  kNormalized = 1,      // one of the sub-kinds; 0 where its divisor is 0
  kCovariance = 2,      // the numerator
  kMeanDifference = 3,  // |sum of (image - model)| / N
};

enum class ScoreSubKind : int64_t {
  kCoefficient = 4000,          // r
  kSquared = 4001,              // r * r
  kPositiveCoefficient = 4002,  // r where the numerator is positive, else 0
  kPositiveSquared = 4003,      // r * r where the numerator is positive, else 0
};

constexpr bool IsKnown(ScoreSubKind subKind) {
  return subKind >= ScoreSubKind::kCoefficient && subKind <= ScoreSubKind::kPositiveSquared;
}

constexpr bool IsSquared(ScoreSubKind subKind) {
  return subKind == ScoreSubKind::kSquared || subKind == ScoreSubKind::kPositiveSquared;
}

constexpr bool IsPositiveOnly(ScoreSubKind subKind) {
  return subKind == ScoreSubKind::kPositiveCoefficient || subKind == ScoreSubKind::kPositiveSquared;
}

inline constexpr double kUseDefaultScale = 4294967295.0;
inline constexpr double kDefaultScale = 32767.0;

// A 16-bit map holds negative scores in two's complement.
template <typename Element>
concept ScoreElement = std::same_as<Element, uint16_t> || std::same_as<Element, float>;

// Element (x, y) of the result gets the score with the model's top-left pixel on image pixel (x, y). Elements at which
// the model would leave the image are never written.
template <ScoreElement Element>
struct WindowedRequest {
  WindowedBufferView<Element> result;
  ImageView image;
  WindowedModelView model;
  std::optional<ImageView> mask;  // the model's size; 255 = use the pixel, 0 = ignore it
  ScoreKind kind;
  ScoreSubKind subKind;  // read for normalized scores only
  double scale;          // multiplies the normalized scores of a 16-bit map; a float map is never scaled
};

// Which way a request ran. All but the first two mean: on the calling thread, with that instruction set.
enum class WindowedStatus : int64_t {
  kNotRun = 0,  // no kernel computes what was asked; nothing was written
  kOnWorkers = 64,
  kAvx2 = 74,
  kSse41 = 62,
  kSse2 = 26,
  kPlain = 1000,
};

}  // namespace kov::pat
