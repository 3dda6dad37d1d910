/*
 * Moves pixels between host images and levels, clipping at the borders. Reading goes through a
 * plain view of the host image's memory, while writing wraps the level in a host buffer and lets
 * the host copy it. CopyModelToImage combines the two when it marks don't-care pixels: it reads
 * the destination, changes a scratch level and writes that back.
 */
#include "engine/model/image_transfer.h"

#include <algorithm>
#include <cstring>

#include "engine/model/model_record.h"
#include "foundation/resources/host_id_holder.h"

namespace kov::pat {
namespace {

// Writes `mark` at the level's don't-care pixels and leaves the others.
void MarkDontCarePixels(const LevelRecord& level, uint8_t mark, const MutableImageView& destination) {
  if (!level.HasCareMask()) return;
  const ImageView mask = level.CareMask();
  for (int64_t y = 0; y < mask.height; ++y) {
    for (int64_t x = 0; x < mask.width; ++x) {
      if (mask.At(x, y) == kDontCare) destination.At(x, y) = mark;
    }
  }
}

}  // namespace

ImageView ViewOfImage(KovId image) {
  const ImageDescriptor* descriptor = HostImageDescriptor(image);
  // ReadImageRegion takes the empty view as a source that nothing overlaps, and clears its whole
  // destination.
  if (descriptor == nullptr) return {};
  return {descriptor->pixels, descriptor->width, descriptor->height, descriptor->pitch};
}

void ReadImageRegion(const MutableImageView& destination, const ImageView& source, int64_t x, int64_t y) {
  // Beyond these limits nothing overlaps anyway, and within them nothing overflows.
  x = std::clamp(x, -destination.width, source.width);
  // Clamping also keeps begin and firstRow within the destination, so the lower bounds of the
  // clamps below never exceed the upper ones.
  y = std::clamp(y, -destination.height, source.height);
  const int64_t begin = std::max<int64_t>(-x, 0);
  // For a source 100 wide and a destination 40 wide, x = -10 fills columns 10 to 39, and x = 80
  // fills columns 0 to 19.
  const int64_t end = std::clamp(source.width - x, begin, destination.width);
  const int64_t count = end - begin;
  // The rows [firstRow, endRow) overlap the source.
  const int64_t firstRow = count > 0 ? std::clamp<int64_t>(-y, 0, destination.height) : destination.height;
  // If no column overlaps, firstRow is already the height, so the first loop clears everything.
  const int64_t endRow = std::clamp(source.height - y, firstRow, destination.height);
  const bool isPartial = count < destination.width;
  uint8_t* out = destination.data;
  int64_t row = 0;
  for (; row < firstRow; ++row, out += destination.pitch) std::memset(out, 0, destination.width);
  if (row < endRow) {
    // Taken only when a row overlaps, since an empty source has no pixel to point at.
    const uint8_t* in = &source.At(x + begin, y + row);
    for (; row < endRow; ++row, out += destination.pitch, in += source.pitch) {
      if (isPartial) std::memset(out, 0, destination.width);
      std::memcpy(out + begin, in, count);
    }
  }
  for (; row < destination.height; ++row, out += destination.pitch) std::memset(out, 0, destination.width);
}

void CopyRegionIntoLevel(LevelRecord& level, KovId source, int64_t x, int64_t y) {
  ReadImageRegion(level.Pixels(), ViewOfImage(source), x, y);
}

Status CopyLevelIntoImage(const LevelRecord& level, KovId destination) {
  const MutableImageView pixels = level.image.As<uint8_t>();
  HostBufferHolder wrapper;
  // The wrapper is given the level's own memory and pitch, so the level has to stay allocated
  // while it is in use.
  if (wrapper.Create(pixels.data, {pixels.width, pixels.height}, pixels.pitch) == K_NULL) return Status::kNoMemory;
  HostBufCopy(wrapper.Id(), destination);
  return Status::kOk;
}

Status CopyModelToImage(EngineHandle model, KovId destination, int64_t control) {
  const ModelRecord* record = ModelRecordOf(model);
  if (record == nullptr) return Status::kNoSuchHandle;
  const bool operandIsLevel = (control & model_copy::kOperandIsLevel) != 0;
  const auto operand = static_cast<uint8_t>(control & model_copy::kOperand);
  const int index = operandIsLevel ? operand : 0;
  // The operand is an unsigned byte, so only the upper limit needs a test.
  if (index >= record->pyramid->levelCount) return Status::kInvalidParameter;

  const LevelRecord& level = record->pyramid->levels[index];
  if ((control & model_copy::kMarkDontCare) == 0) return CopyLevelIntoImage(level, destination);

  LevelRecord marked;
  if (const Status status = AllocLevelImage(marked, level.width, level.height); Failed(status)) return status;
  // The whole scratch level is copied back, so it must first hold the destination's pixels for the
  // unmarked ones to stay. Without this step they are the zeros from AllocLevelImage.
  if ((control & model_copy::kClearUnmarked) == 0) CopyRegionIntoLevel(marked, destination, 0, 0);
  // 0x4080 marks level 0 with 128, and 0x5002 marks level 2 with 255.
  MarkDontCarePixels(level, operandIsLevel ? UINT8_MAX : operand, marked.Pixels());
  return CopyLevelIntoImage(marked, destination);
}

}  // namespace kov::pat
