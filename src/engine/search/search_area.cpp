/*
 * Turns a box of model positions into the rectangle of level pixels that the model covers over all
 * of them. The box is first cut to positions without overhang if the plan asks for it, then the
 * rectangle is viewed inside the level or, failing that, copied into the workspace.
 */
#include "engine/search/search_area.h"

#include <algorithm>

#include "engine/model/image_transfer.h"

namespace kov::pat {
namespace {

PositionBox Intersection(const PositionBox& a, const PositionBox& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool CanBeReadInPlace(const PyramidLevel& level, const PixelRect& extent) {
  const int64_t columnsAfter = level.pixels.width - (extent.x + extent.width);
  const int64_t rowsAfter = level.pixels.height - (extent.y + extent.height);
  if (extent.x < 0 || extent.y < 0 || columnsAfter < 0 || rowsAfter < 0) return false;
  // Counts the bytes from the extent's last pixel to the level's last: with a pitch of 640, one
  // row below and 5 columns to the right give 645.
  return level.isReadableBeyondEnd || rowsAfter * level.pixels.pitch + columnsAfter >= kImageReadSlack;
}

}  // namespace

Status ExtractSearchArea(const SearchContext& search, int level, const PositionBox& box, SearchArea& area) {
  const PyramidLevel& target = search.target.levels[level];
  const LevelRecord& model = search.ModelLevel(0, level);
  const LevelParams& params = search.plan.levels[level].params;

  // Clears the extent and pixels of an earlier call too, which the early return relies on.
  area = {box};
  if (search.plan.keepsModelInside) {
    // In a level 100 wide, a model 9 wide with reference 4 keeps positions 4 to 95.
    area.box =
        Intersection(box, {params.referenceX, params.referenceY, target.pixels.width - model.width + params.referenceX,
                           target.pixels.height - model.height + params.referenceY});
    if (area.IsEmpty()) return Status::kOk;
  }
  const PixelRect& extent = area.extent = {area.box.x0 - params.referenceX, area.box.y0 - params.referenceY,
                                           area.box.Width() + model.width - 1, area.box.Height() + model.height - 1};
  if (CanBeReadInPlace(target, extent)) {
    area.pixels = target.pixels.Window(extent.x, extent.y, extent.width, extent.height);
    return Status::kOk;
  }

  // An extent wholly inside the level also comes here when too few bytes follow it.
  Status status = Status::kOk;
  WorkImage& copy = search.workspace.areaCopy;
  AllocWorkImage(copy, extent.width, extent.height, kBitsPerPixel, status);
  if (Failed(status)) return status;
  ReadImageRegion(copy.As<uint8_t>(), target.pixels, extent.x, extent.y);
  area.pixels = copy.As<const uint8_t>();
  return Status::kOk;
}

}  // namespace kov::pat
