// Geometric transforms and filters on 8-bit, one-band images.
//
// Source and destination may be the same image or overlap. Unless it transforms geometry, an operation covers the
// top-left rectangle that its images have in common. Each renews the destination's stamp.
#pragma once

#include <array>

#include "host/api/basics.h"

namespace kov {

// ---- Transforms ----

enum class TransformStep : int64_t {
  kScale = 1,      // by (d1, d2)
  kRotate = 2,     // by d1 degrees about the origin: x' = c x + s y, y' = -s x + c y
  kTranslate = 5,  // by (d1, d2)
};

// Adds a step after those of `earlier` (0: none) and stores the whole in `matrix`, which may be the same. Both are
// 3 x 3 arrays of floats or doubles. Steps lead from the source to the destination; the array holds their inverse.
KOV_API void HostGenTransform(KovId earlier, KovId matrix, TransformStep step, double d1, double d2 = 0);

enum class Interpolation : int64_t {
  kBilinear = K_INTERPOLATE_BILINEAR,
  kBicubic = K_INTERPOLATE_BICUBIC,
  kNearest = K_INTERPOLATE_NEAREST,
};

// The interpolation that a mode word asks for; nearest for K_DEFAULT and anything unknown.
constexpr Interpolation InterpolationOfMode(int64_t mode) {
  if ((mode & K_INTERPOLATE_BICUBIC) != 0) return Interpolation::kBicubic;
  return (mode & K_INTERPOLATE_BILINEAR) != 0 ? Interpolation::kBilinear : Interpolation::kNearest;
}

// What becomes of destination pixels that map outside the source.
enum class Outside : int64_t { kZero = 0x80, kUntouched = 0x80000 };

// A sample is inside the source within [-0.5, size - 0.5). Nearest takes floor(v + 0.5); the others round their result
// and repeat the edge for taps beyond it.
struct Sampling {
  Interpolation interpolation = Interpolation::kNearest;
  Outside outside = Outside::kZero;
};

// The matrix maps destination to source: an array of floats or doubles, 3 wide and 2 or 3 high.
KOV_API void HostImWarp(KovId source, KovId destination, KovId matrix, Sampling sampling);

// Turns the source about its centre onto the destination's centre.
KOV_API void HostImRotate(KovId source, KovId destination, double degrees, Sampling sampling);

// Resizes: the destination pixel x comes from (x + 0.5) / factorX - 0.5, so bilinear halving is the 2 x 2 mean. Fills
// the whole destination, repeating the source's edge. A factorY of 0 stands for factorX.
KOV_API void HostImPointOp(KovId source, KovId destination, double factorX, double factorY,
                           Interpolation interpolation);

// ---- Filters. A child's neighbours are read from its parent; beyond that the edge repeats. ----

enum class Filter : int64_t {
  kSmooth = 0x900000,         // 3 x 3 binomial
  kLocalContrast = 0x900007,  // the sum of the magnitudes of the two Sobel derivatives, halved and saturated
};

KOV_API void HostImConvolve(KovId source, KovId destination, Filter filter);

// The kernel is a buffer of integers, centred on each pixel and not mirrored; see BufItem for its options.
KOV_API void HostImConvolve(KovId source, KovId destination, KovId kernel);

// ---- Pixel by pixel ----

// An inverting threshold: pixels below it become 255, all others 0.
KOV_API void HostImShift(KovId source, KovId destination, double threshold);

enum class Combination : int64_t {
  kMask = 0x17,                    // the first where the second is 255, else 0
  kGradientMagnitude = 0x4000000,  // the saturated sum of two derivatives' magnitudes
};

KOV_API void HostImGenerate(KovId first, KovId second, KovId destination, Combination combination);

enum class Replacement : int64_t { kZeros = 3, kNonZeros = 5 };

// Copies the source, with the pixels named replaced by a value.
KOV_API void HostImMatrixOp(KovId source, KovId destination, Replacement replacement, double value);

// ---- Histograms ----

using HistogramCounts = std::array<int64_t, 256>;

KOV_API KovId HostImAllocHistogram();
KOV_API void HostImHistogram(KovId image, KovId histogram);
KOV_API HistogramCounts HostImGetResult(KovId histogram);
KOV_API void HostImFreeResult(KovId histogram);

}  // namespace kov
