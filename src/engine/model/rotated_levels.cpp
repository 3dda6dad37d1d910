#include "engine/model/rotated_levels.h"

#include <algorithm>
#include <cmath>

#include "engine/model/warper.h"
#include "foundation/resources/host_id_holder.h"

namespace kov::pat {
namespace {

constexpr Sampling kImageSampling = {Interpolation::kBilinear, Outside::kZero};
constexpr Sampling kMaskSampling = {Interpolation::kNearest, Outside::kZero};
static_assert(kDontCare == 0, "what lies outside the region must become don't-care");

// Takes the source's centre as the placement's `from`.
bool WarpIntoView(Warper& warper, KovId source, const MutableImageView& destination, Placement placement,
                  Sampling sampling) {
  if (source == K_NULL) return false;
  HostBufferHolder wrapper;
  wrapper.Create(destination.data, {destination.width, destination.height}, destination.pitch);
  placement.from = CentreOf(ImageSize(source));
  return warper.Warp(source, wrapper.Id(), placement, sampling);
}

// Empty when the host has no memory.
HostBufferHolder Halve(Warper& warper, KovId source) {
  const PixelSize size = {ImageWidth(source) / 2, ImageHeight(source) / 2};
  const Placement placement = {.from = CentreOf(ImageSize(source)), .to = CentreOf(size), .scale = 0.5};
  HostBufferHolder half(HostBufAlloc2d(size));
  if (!warper.Warp(source, half.Id(), placement, kImageSampling)) half.Free();
  return half;
}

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
Status WarpLevel(Warper& warper, const Pattern& pattern, double angle, ModelPyramid& pyramid) {
  const int index = pyramid.levelCount - 1;
  LevelRecord& level = pyramid.levels[index];
  const double scale = std::ldexp(1.0, -index);
  // The descent expects pixel x of a level to lie on pixel 2x of the finer one, so this is not the level's own centre.
  const Point2D centre = scale * CentreOf({pyramid.levels[0].width, pyramid.levels[0].height});
  const Placement ofPixels = {.angle = angle, .to = centre};
  const Placement ofMask = {.angle = angle, .to = centre, .scale = scale};

  if (Failed(AllocLevelAux(level)) ||
      !WarpIntoView(warper, pattern.pixels.Id(), level.Pixels(), ofPixels, kImageSampling) ||
      !WarpIntoView(warper, CoveredCare(pattern, index).Id(), level.CareMask(), ofMask, kMaskSampling)) {
    return Status::kNoMemory;
  }
  ComputeLevelSums(level);
  DropUnusedCareMask(level);
  return RebuildLevelWide(level);
}

}  // namespace

Status BuildRotatedLevels(KovId source, KovId careImage, const PixelRect& region, double angle, ModelPyramid& pyramid) {
  Warper warper;
  Pattern pattern;
  pattern.pixels.AllocChild(source, region);
  pattern.care.AllocChild(careImage, {0, 0, region.width, region.height});
  while (true) {
    if (Failed(WarpLevel(warper, pattern, angle, pyramid))) return Status::kNoMemory;
    const PixelSize size = ImageSize(pattern.pixels.Id());
    if (!CanBeHalved(size.width, size.height) || !CanAddLevel(pyramid)) return Status::kOk;
    pattern.pixels = Halve(warper, pattern.pixels.Id());
    if (Failed(AddLevel(pyramid))) return Status::kNoMemory;
  }
}

}  // namespace kov::pat
