#include "engine/model/rotated_levels.h"

#include <algorithm>
#include <cmath>

#include "foundation/resources/host_id_holder.h"

namespace kov::pat {
namespace {

constexpr PixelSize kMatrixSize = {3, 3};
constexpr Sampling kImageSampling = {Interpolation::kBilinear, Outside::kZero};
constexpr Sampling kMaskSampling = {Interpolation::kNearest, Outside::kZero};
static_assert(kDontCare == 0, "what lies outside the region must become don't-care");

RealPoint CentreOf(PixelSize size) {
  return {static_cast<double>(size.width - 1) / 2, static_cast<double>(size.height - 1) / 2};
}

// Turns and scales an image about its centre, and puts that centre on a point of the destination.
struct Placement {
  double angle = 0;
  double scale = 1;
  RealPoint centre;
};

class Warper {
 public:
  Warper() { matrix_.Alloc(kMatrixSize, PixelType::kFloat, BufferUse::kArray); }

  bool Warp(KovId source, KovId destination, const Placement& placement, Sampling sampling) const {
    if (!matrix_ || source == K_NULL || destination == K_NULL) return false;
    const KovId matrix = matrix_.Id();
    const RealPoint from = CentreOf(ImageSize(source));
    HostGenTransform(K_NULL, matrix, TransformStep::kTranslate, -from.x, -from.y);
    HostGenTransform(matrix, matrix, TransformStep::kRotate, placement.angle);
    HostGenTransform(matrix, matrix, TransformStep::kScale, placement.scale, placement.scale);
    HostGenTransform(matrix, matrix, TransformStep::kTranslate, placement.centre.x, placement.centre.y);
    HostImWarp(source, destination, matrix, sampling);
    return true;
  }

  bool Warp(KovId source, const MutableImageView& destination, const Placement& placement, Sampling sampling) const {
    HostBufferHolder wrapper;
    wrapper.Create(destination.data, {destination.width, destination.height}, destination.pitch);
    return Warp(source, wrapper.Id(), placement, sampling);
  }

  // Empty when the host has no memory.
  HostBufferHolder Halve(KovId source) const {
    const PixelSize size = {ImageWidth(source) / 2, ImageHeight(source) / 2};
    HostBufferHolder half(HostBufAlloc2d(size));
    if (!Warp(source, half.Id(), {.scale = 0.5, .centre = CentreOf(size)}, kImageSampling)) half.Free();
    return half;
  }

 private:
  HostBufferHolder matrix_;
};

// The region at one level's resolution, and its care mask at full resolution.
struct Pattern {
  HostBufferHolder pixels;
  HostBufferHolder care;
};

// The middle part of the care mask that the halved pixels still cover. Halving an odd size loses a rim, which would
// otherwise count in the correlation as black.
HostBufferHolder CoveredCare(const Pattern& pattern, int level) {
  if (!pattern.pixels || !pattern.care) return {};
  const PixelSize full = ImageSize(pattern.care.Id());
  const PixelSize halved = ImageSize(pattern.pixels.Id());
  const auto rim = [&](int64_t fullSize, int64_t halvedSize) {
    return std::max<int64_t>(fullSize - (halvedSize << level) + 1, 0) / 2;
  };
  const PixelPoint corner = {rim(full.width, halved.width), rim(full.height, halved.height)};
  return HostBufferHolder(
      HostBufChild2d(pattern.care.Id(), {corner.x, corner.y, full.width - 2 * corner.x, full.height - 2 * corner.y}));
}

// Fills the pyramid's coarsest level.
Status WarpLevel(const Warper& warper, const Pattern& pattern, double angle, ModelPyramid& pyramid) {
  const int index = pyramid.levelCount - 1;
  LevelRecord& level = pyramid.levels[index];
  const double scale = std::ldexp(1.0, -index);
  // The descent expects pixel x of a level to lie on pixel 2x of the finer one, so this is not the level's own centre.
  const RealPoint fullCentre = CentreOf({pyramid.levels[0].width, pyramid.levels[0].height});
  const RealPoint centre = {fullCentre.x * scale, fullCentre.y * scale};

  if (Failed(AllocLevelAux(level)) ||
      !warper.Warp(pattern.pixels.Id(), level.Pixels(), {angle, 1, centre}, kImageSampling) ||
      !warper.Warp(CoveredCare(pattern, index).Id(), level.CareMask(), {angle, scale, centre}, kMaskSampling)) {
    return Status::kNoMemory;
  }
  ComputeLevelSums(level);
  DropUnusedCareMask(level);
  return RebuildLevelWide(level);
}

}  // namespace

Status BuildRotatedLevels(KovId source, KovId careImage, const PixelRect& region, double angle, ModelPyramid& pyramid) {
  const Warper warper;
  Pattern pattern;
  pattern.pixels.AllocChild(source, region);
  pattern.care.AllocChild(careImage, {0, 0, region.width, region.height});
  while (true) {
    if (Failed(WarpLevel(warper, pattern, angle, pyramid))) return Status::kNoMemory;
    const PixelSize size = ImageSize(pattern.pixels.Id());
    if (!CanBeHalved(size.width, size.height) || !CanAddLevel(pyramid)) return Status::kOk;
    pattern.pixels = warper.Halve(pattern.pixels.Id());
    if (Failed(AddLevel(pyramid))) return Status::kNoMemory;
  }
}

}  // namespace kov::pat
