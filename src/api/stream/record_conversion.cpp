/*
 * Converts between the engine's ModelRecord and the plain StoredRecord. Saving copies the header
 * fields and at most kStoredLevelSlots levels, with rows packed and care masks reduced to bits.
 * Restoring fills a new record level by level, computes what is not stored, such as the level
 * sums, builds any levels beyond the stored ones, and registers the record last.
 */
#include "api/stream/record_conversion.h"

#include <algorithm>
#include <utility>

#include "engine/model/self_correlation.h"

namespace kov::pat {
namespace {

// From a ModelRecord to a StoredHeader, or back.
void CopyHeaderFields(const auto& from, auto& to) {
  // The handle and the use count are left out on purpose: ModelRecordToHeader sets them for a
  // save, and a restored record does not take them over.
  to.modelKind = from.modelKind;
  to.sourceOffsetX = from.sourceOffsetX;
  to.sourceOffsetY = from.sourceOffsetY;
  to.sizeX = from.sizeX;
  to.sizeY = from.sizeY;
  to.preprocessed = from.preprocessed;
  to.headerTag = from.headerTag;
  to.referenceX = from.referenceX;
  to.referenceY = from.referenceY;
  to.preprocessedSettings = from.preprocessedSettings;
  to.settings = from.settings;
  to.spareIndex = from.spareIndex;
  to.setting47 = from.setting47;
  to.setting48 = from.setting48;
  to.numberMode = from.numberMode;
}

// ---- Saving ----

StoredHeader ModelRecordToHeader(const ModelRecord& model) {
  StoredHeader header;
  CopyHeaderFields(model, header);
  header.handle = model.handle;
  // Only the stored copy counts the save; the model itself is const here and keeps its count.
  header.useCount = model.useCount + 1;  // saving counts as a use
  return header;
}

// The first masked pixel gives the level its bits. A mask without any such pixel therefore leaves
// dontCareBits empty, and BuildLevel then allocates no mask.
void PackCareMask(const ImageView& mask, StoredLevel& stored) {
  for (int64_t y = 0; y < mask.height; ++y) {
    for (int64_t x = 0; x < mask.width; ++x) {
      if (mask.At(x, y) == kDontCare) stored.MarkDontCare(x, y);
    }
  }
}

StoredLevel ToStoredLevel(const LevelRecord& level, const LevelParams& params) {
  StoredLevel stored{level.width, level.height, level.bitsPerPixel, level.reductionKind, params};
  stored.pixels.resize(level.width * level.height);
  const ImageView pixels = level.Pixels();
  // Copied row by row because the stored rows are packed, whatever the spacing of the rows in the
  // view. In a level 5 pixels wide, row 2 starts at byte 10.
  for (int64_t y = 0; y < level.height; ++y) std::copy_n(pixels.Row(y), level.width, &stored.pixels[y * level.width]);
  if (level.HasCareMask()) PackCareMask(level.CareMask(), stored);
  return stored;
}

// ---- Restoring ----

void HeaderToModelRecord(const StoredHeader& header, ModelRecord& model) {
  CopyHeaderFields(header, model);
  // Has to follow the copy, which would otherwise bring back the stored score.
  model.settings.intermediateMinScore = kNotSet;
}

void UnpackCareMask(const StoredLevel& stored, const MutableImageView& mask) {
  for (int64_t y = 0; y < mask.height; ++y) {
    for (int64_t x = 0; x < mask.width; ++x) mask.At(x, y) = stored.IsDontCare(x, y) ? kDontCare : kCare;
  }
}

Status BuildLevel(const StoredLevel& stored, LevelRecord& level) {
  if (Failed(AllocLevelImage(level, stored.width, stored.height))) return Status::kNoMemory;
  level.extentX = stored.width;
  level.extentY = stored.height;
  level.bitsPerPixel = stored.bitsPerPixel;
  level.reductionKind = stored.reductionKind;
  const MutableImageView pixels = level.Pixels();
  for (int64_t y = 0; y < level.height; ++y) std::copy_n(&stored.pixels[y * level.width], level.width, pixels.Row(y));
  if (!stored.dontCareBits.empty()) {
    if (Failed(AllocLevelAux(level))) return Status::kNoMemory;
    UnpackCareMask(stored, level.CareMask());
  }
  // From here on the steps work on the finished level, so the pixels and the mask must be in place
  // first.
  ComputeLevelSums(level);
  DropUnusedCareMask(level);
  return BuildLevelWide(level);
}

// For a model so large that its pyramid is deeper than a file's.
Status BuildLevelsBeyondStored(ModelRecord& model) {
  ModelPyramid& pyramid = *model.pyramid;
  InitModelLevels(pyramid);
  // Fewer levels than slots means that the save cut nothing off, so there is nothing to add.
  if (pyramid.levelCount < kStoredLevelSlots || !CanAddLevel(pyramid)) return Status::kOk;

  if (Failed(BuildModelPyramidLevels(pyramid, PyramidBuild::kImages, kStoredLevelSlots))) return Status::kNoMemory;
  // Masks for the further levels are built only if the finest level has one.
  if (pyramid.levels[0].HasCareMask() &&
      Failed(BuildModelPyramidLevels(pyramid, PyramidBuild::kCareMasks, kStoredLevelSlots))) {
    return Status::kNoMemory;
  }
  InitLevelDefaults(pyramid, kStoredLevelSlots);
  EvaluateModelShifts(model, kStoredLevelSlots);
  return Status::kOk;
}

Status BuildPyramid(const StoredRecord& stored, ModelRecord& model) {
  model.pyramid = std::make_unique<ModelPyramid>();
  ModelPyramid& pyramid = *model.pyramid;
  for (const StoredLevel& level : stored.Levels()) {
    // The count is the index of the slot being filled and goes up only after the level is built,
    // so a failure leaves it at the number of finished levels.
    if (Failed(BuildLevel(level, pyramid.levels[pyramid.levelCount]))) return Status::kNoMemory;
    pyramid.levelParams[pyramid.levelCount++] = level.params;
  }
  return BuildLevelsBeyondStored(model);
}

}  // namespace

StoredRecord ToStoredRecord(const ModelRecord& model) {
  const ModelPyramid& pyramid = *model.pyramid;
  // A pyramid of 10 levels is stored as 8, and one of 5 as 5.
  StoredRecord stored{ModelRecordToHeader(model), std::min<uint16_t>(pyramid.levelCount, kStoredLevelSlots)};
  for (int index = 0; index < stored.levelCount; ++index) {
    stored.slots[index] = ToStoredLevel(pyramid.levels[index], pyramid.levelParams[index]);
  }
  return stored;
}

EngineHandle ToEngineRecord(const StoredRecord& stored) {
  OwnedModelRecord model = NewModelRecord();
  if (model == nullptr) return kNoEngineHandle;
  HeaderToModelRecord(stored.header, *model);
  // The record is handed over only once its pyramid is complete. After a failure it is still owned
  // here and is released on return.
  return Failed(BuildPyramid(stored, *model)) ? kNoEngineHandle : RegisterModelRecord(std::move(model));
}

}  // namespace kov::pat
