// Pixels on their way between host images and the engine's own buffers. All images are 8-bit with one band.
#pragma once

#include <cstdint>

#include "engine/model/level_record.h"
#include "engine/model/registry.h"
#include "host/host_api.h"
#include "kernels/status.h"
#include "kernels/views.h"

namespace kov::pat {

// The image's own pixels, also for a child. It holds for as long as the image lives.
ImageView ViewOfImage(KovId image);

// Fills `destination` from the rectangle of its size that starts at (x, y) of `source`. Where that rectangle lies
// outside the source, the destination becomes 0.
void ReadImageRegion(const MutableImageView& destination, const ImageView& source, int64_t x, int64_t y);

// The same for the image of a level and a host image.
void CopyRegionIntoLevel(LevelRecord& level, KovId source, int64_t x, int64_t y);
// Copies the level to the top-left corner of the image, as far as it fits.
Status CopyLevelIntoImage(const LevelRecord& level, KovId destination);

// The control word of CopyModelToImage. 0 copies the model's pixels.
namespace model_copy {
inline constexpr int64_t kOperand = 0xFF;           // the level, or else the value that marks a don't-care pixel
inline constexpr int64_t kOperandIsLevel = 0x1000;  // don't-care pixels are then marked with 255
inline constexpr int64_t kClearUnmarked = 0x2000;   // pixels that are not marked become 0, instead of staying
inline constexpr int64_t kMarkDontCare = 0x4000;    // mark the don't-care pixels instead of copying the model's
}  // namespace model_copy

// Writes into the top-left corner of the image. kInvalidParameter for a level that the model does not have.
Status CopyModelToImage(EngineHandle model, KovId destination, int64_t control);

}  // namespace kov::pat
