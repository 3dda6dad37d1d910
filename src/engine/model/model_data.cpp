/*
 * Turns a rectangle of an image into a model, upright or rotated. Both creating functions pass a
 * build step to CreateModel, which allocates a record, runs the step, sets the defaults and
 * registers the result. Each step begins with StartPyramid, because the pixels are written into
 * the level 0 that it allocates.
 */
#include "engine/model/model_data.h"

#include <cmath>
#include <utility>

#include "engine/model/rotated_levels.h"

namespace kov::pat {
namespace {

// Gives the record its place, its size, and a pyramid of one black level. The region is the pattern's own extent.
Status StartPyramid(const PixelRect& region, PixelSize size, ModelRecord& model) {
  // An angle that is not finite ends here too, since SizeAfterRotation turns it into an empty
  // size.
  if (region.width < 1 || region.height < 1 || !IsModelSize(size)) return Status::kInvalidParameter;
  if (size.width > kMaxBufferSide || size.height > kMaxBufferSide) return Status::kNoMemory;
  model.modelKind = ModelRecord::kBuiltKind;
  model.sourceOffsetX = region.x;
  model.sourceOffsetY = region.y;
  model.sizeX = size.width;
  model.sizeY = size.height;
  model.referenceX = CentreCoordinate(size.width);
  model.referenceY = CentreCoordinate(size.height);

  model.pyramid = std::make_unique<ModelPyramid>();
  LevelRecord& level = model.pyramid->levels[0];
  if (Failed(AllocLevelImage(level, size.width, size.height))) return Status::kNoMemory;
  // The extent stays that of the unturned region: 100 x 50 turned by 30 degrees lies in an image
  // of 112 x 93 but keeps the extent 100 x 50.
  level.extentX = region.width;
  level.extentY = region.height;
  model.pyramid->levelCount = 1;
  // Reads the size of level 0, so it must follow the allocation. It can resize the level array, so
  // `level` must not be used after it.
  InitModelLevels(*model.pyramid);
  return Status::kOk;
}

// Registers a record only once `build` has completed it, so that a failure leaves nothing behind.
template <typename Build>
Status CreateModel(EngineHandle& handle, const Build& build) {
  handle = kNoEngineHandle;
  OwnedModelRecord model = NewModelRecord();
  if (model == nullptr) return Status::kNoMemory;
  if (const Status status = build(*model); Failed(status)) return status;
  // Has to follow the build, because it sets parameters only for the levels that the pyramid
  // already counts.
  InitModelRecordDefaults(*model);
  handle = RegisterModelRecord(std::move(model));
  return Status::kOk;
}

}  // namespace

bool IsModelSize(PixelSize size) { return size.width >= 1 && size.height >= 1 && (size.width > 1 || size.height > 1); }

Status BuildModelData(KovId source, const PixelRect& region, ModelRecord& model) {
  if (const Status status = StartPyramid(region, {region.width, region.height}, model); Failed(status)) return status;
  CopyRegionIntoLevel(model.pyramid->levels[0], source, region.x, region.y);
  return BuildModelPyramidLevels(*model.pyramid, PyramidBuild::kImages, 0);
}

Status CreateModelData(KovId source, const PixelRect& region, EngineHandle& handle) {
  return CreateModel(handle, [&](ModelRecord& model) { return BuildModelData(source, region, model); });
}

PixelSize SizeAfterRotation(PixelSize size, double angle, RotatedSize kind) {
  if (!std::isfinite(angle)) return {};
  const auto width = static_cast<double>(size.width);
  const auto height = static_cast<double>(size.height);
  if (kind == RotatedSize::kDiagonal) {
    // A region of 30 x 40 gives 50.5, cut to a side of 50. Apart from having to be finite, the
    // angle plays no part.
    const int64_t side = Truncate(std::sqrt(width * width + height * height) + 0.5);
    return {side, side};
  }
  const SineCosine turn = SineCosineOfDegrees(angle);
  const double sine = std::abs(turn.sine);
  const double cosine = std::abs(turn.cosine);
  return {Truncate(sine * height + width * cosine + 0.5), Truncate(cosine * height + sine * width + 0.5)};
}

Status BuildRotatedModelData(KovId source, KovId careImage, const PixelRect& region, double angle, RotatedSize size,
                             EngineHandle& handle) {
  return CreateModel(handle, [&](ModelRecord& model) {
    const Status status = StartPyramid(region, SizeAfterRotation({region.width, region.height}, angle, size), model);
    return Failed(status) ? status : BuildRotatedLevels(source, careImage, region, angle, *model.pyramid);
  });
}

}  // namespace kov::pat
