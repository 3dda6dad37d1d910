#include "engine/search/target_pyramid.h"

#include <algorithm>

#include "engine/model/image_transfer.h"
#include "kernels/decimation.h"

namespace kov::pat {
namespace {

constexpr int64_t kMinLevelSide = 4;
constexpr int64_t kCacheLineBytes = 64;

// An odd number of cache lines, so that the rows under a model do not all compete for the same cache sets.
int64_t LevelPitch(int64_t width) { return RoundUp(width, kCacheLineBytes) | kCacheLineBytes; }

// Hands out the levels of a pyramid one below the other in a block of memory.
class LevelStack {
 public:
  LevelStack(TargetPyramid& pyramid, uint8_t* storage) : pyramid_(pyramid), free_(storage) {
    const PixelRect& region = pyramid.source.region;
    coarsest_ = pyramid.levels[0].pixels.Window(region.x, region.y, region.width, region.height);
  }

  // The region at the size of the last level added.
  ImageView Coarsest() const { return coarsest_; }

  // The caller fills it.
  MutableImageView AddLevel() {
    const MutableImageView level = {free_, coarsest_.width / 2, coarsest_.height / 2, LevelPitch(coarsest_.width / 2)};
    free_ += level.pitch * level.height;
    coarsest_ = level;
    pyramid_.levels.Append({level, true});
    return level;
  }

 private:
  TargetPyramid& pyramid_;
  uint8_t* free_;
  ImageView coarsest_;
};

}  // namespace

int HighestTargetLevel(PixelSize region) {
  int level = 0;
  while ((std::min(region.width, region.height) >> (level + 1)) >= kMinLevelSide) ++level;
  return level;
}

int64_t TargetLevelBytes(PixelSize region) {
  int64_t bytes = 0;
  for (int level = HighestTargetLevel(region); level > 0; --level) {
    bytes += LevelPitch(region.width >> level) * (region.height >> level);
  }
  return bytes;
}

TargetPyramid StartTargetPyramid(const TargetSource& source) {
  constexpr int64_t kUsualLevelCount = 8;
  TargetPyramid pyramid{source};
  pyramid.levels.SetGrowStep(kUsualLevelCount);
  pyramid.levels.Append({ViewOfImage(source.image), IsReadableBeyondEnds(source.image)});
  return pyramid;
}

void InitTargetPyramidLevels(TargetPyramid& pyramid, int top, uint8_t* storage) {
  LevelStack stack(pyramid, storage);
  while (pyramid.TopLevel() < top) {
    const ImageView source = stack.Coarsest();
    DecimateAverage2x2C(source, stack.AddLevel());
  }
}

void DecimateTargetPyramid(TargetPyramid& pyramid, int top, uint8_t* storage) {
  LevelStack stack(pyramid, storage);
  while (pyramid.TopLevel() < top) {
    const ImageView source = stack.Coarsest();
    const MutableImageView half = stack.AddLevel();
    if (pyramid.TopLevel() < top) {
      DecimateAverage2x2TwoLevels(source, half, stack.AddLevel());
    } else {
      DecimateAverage2x2(source, half);
    }
  }
}

void BuildTargetLevels(TargetPyramid& pyramid, int top, uint8_t* storage, ProcessingPathFlags flags) {
  if (flags == ProcessingPathFlags::kPlain) {
    InitTargetPyramidLevels(pyramid, top, storage);
  } else {
    DecimateTargetPyramid(pyramid, top, storage);
  }
}

}  // namespace kov::pat
