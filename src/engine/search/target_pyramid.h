// The target at full size, and a region of it at successively halved sizes. Each pixel of a level is the mean of
// 2 x 2 pixels of the level below.
#pragma once

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "host/host_api.h"
#include "kernels/processor_info.h"
#include "kernels/views.h"

namespace kov::pat {

// One level of a target. Whatever lies outside it counts as black.
struct PyramidLevel {
  ImageView pixels;
  bool isReadableBeyondEnd = false;  // by kImageReadSlack bytes
};

// What the levels of a pyramid show. Equal sources give equal pixels.
struct TargetSource {
  KovId image = K_NULL;
  int64_t stamp = 0;
  PixelRect region;

  bool operator==(const TargetSource&) const = default;
};

// Owns no pixels. Level 0 is the whole image itself; the others hold only the region.
struct TargetPyramid {
  TargetSource source;
  DynArray<PyramidLevel> levels;

  int TopLevel() const { return static_cast<int>(levels.LastIndex()); }
};

// The highest level at which a region of this size still has 4 x 4 pixels, or 0.
int HighestTargetLevel(PixelSize region);
// The memory that holds all levels of a region of this size, or of any smaller one.
int64_t TargetLevelBytes(PixelSize region);

// A pyramid of level 0 alone.
TargetPyramid StartTargetPyramid(const TargetSource& source);

// Add the levels from 1 to `top`, which the region must allow, to a pyramid just started. `storage` is a host block of
// at least TargetLevelBytes. All give the same pixels, and none reads outside the region.
void InitTargetPyramidLevels(TargetPyramid& pyramid, int top, uint8_t* storage);  // in plain code
void DecimateTargetPyramid(TargetPyramid& pyramid, int top, uint8_t* storage);    // with vectors, two levels a pass
void BuildTargetLevels(TargetPyramid& pyramid, int top, uint8_t* storage, ProcessingPathFlags flags);

}  // namespace kov::pat
