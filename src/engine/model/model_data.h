// Making a searchable model from a rectangle of an 8-bit image.
#pragma once

#include "engine/model/image_transfer.h"
#include "engine/model/model_record.h"
#include "engine/model/registry.h"
#include "kernels/status.h"
#include "kov/kov.h"

namespace kov::pat {

// Whether a model can have this size: it needs two pixels.
bool IsModelSize(PixelSize size);

// Registers a new model with its pyramid and default settings; FreeEngineRecord releases it. Fails with
// kInvalidParameter for a side below 1 or a single pixel, or with kNoMemory; `handle` is then kNoEngineHandle.
Status CreateModelData(KovId source, const PixelRect& region, EngineHandle& handle);

// Gives a record without a pyramid the size and the pyramid of the region.
Status BuildModelData(KovId source, const PixelRect& region, ModelRecord& model);

enum class RotatedSize {
  kBoundingBox,  // just large enough for the turned region
  kDiagonal,     // a square that would hold the region at any angle
};

// The size of the model that a region of this size gives when it is turned. Empty for an angle that is not finite.
PixelSize SizeAfterRotation(PixelSize size, double angle, RotatedSize kind);

// Like CreateModelData, for the region turned by `angle` degrees. `careImage` has the region's size and holds kCare
// or kDontCare for each of its pixels. The corners that the region does not cover are don't-care.
Status BuildRotatedModelData(KovId source, KovId careImage, const PixelRect& region, double angle, RotatedSize size,
                             EngineHandle& handle);

}  // namespace kov::pat
