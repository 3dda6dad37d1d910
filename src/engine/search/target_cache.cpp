/*
 * Serves the levels of a target region from one block of memory, rebuilding them only when the
 * pyramid held there does not cover the request. Level 0 is a view of the image itself and takes
 * no room in the block. A request is first compared with the held pyramid by image, stamp, region
 * and height. On a match its levels become windows into the held ones; otherwise the block is
 * overwritten, after being replaced if it is too small or shared with a copy.
 */
#include "engine/search/target_cache.h"

#include <algorithm>

namespace kov::pat {
namespace {

// Whether the levels of the inner span, up to `top`, are parts of those of the outer one.
bool IsAlignedPart(int64_t start, int64_t size, int64_t outerStart, int64_t outerSize, int top) {
  // The offset must be a multiple of 2^top: with top 2, an offset of 12 starts at element 3 of
  // level 2, but 6 would start at 1.5.
  return start >= outerStart && start + size <= outerStart + outerSize &&
         (start - outerStart) % (int64_t{1} << top) == 0;
}

}  // namespace

Status TargetCache::PrepareTarget(PixelSize target) {
  const int64_t bytes = TargetLevelBytes(target);
  return bytes <= storageBytes_ ? Status::kOk : Allocate(bytes);
}

Status TargetCache::Provide(KovId image, const PixelRect& region, int top, ProcessingPathFlags flags,
                            TargetPyramid& pyramid) {
  pyramid = StartTargetPyramid({image, ImageStamp(image), region});
  if (top == 0) return Status::kOk;
  if (CheckTargetCache(pyramid.source, top)) {
    ShiftCachedTargetLevels(pyramid, top);
    return Status::kOk;
  }

  // Models that take turns on one image would otherwise each drop the levels that the other needs.
  const bool isSameImage = cached_.source.image == image && cached_.source.stamp == pyramid.source.stamp;
  const int builtLevelMemory = isSameImage ? cached_.TopLevel() : 0;
  const PixelSize size = {region.width, region.height};
  // With level 4 held, 2 asked for and 3 the highest that the region allows, this builds up to 3.
  const int highest = std::max(top, std::min(builtLevelMemory, HighestTargetLevel(size)));

  // Counts every level the size allows, not just those up to `highest`, so a later, higher pyramid
  // of this size fits too.
  const int64_t bytes = TargetLevelBytes(size);
  if ((bytes > storageBytes_ || !OwnsStorageAlone()) && Failed(Allocate(bytes))) return Status::kNoMemory;
  BuildTargetLevels(pyramid, highest, storage_.get(), flags);
  cached_ = pyramid;
  return Status::kOk;
}

bool TargetCache::CheckTargetCache(const TargetSource& source, int top) const {
  const PixelRect& wanted = source.region;
  const PixelRect& held = cached_.source.region;
  return top <= cached_.TopLevel() && source.image == cached_.source.image && source.stamp == cached_.source.stamp &&
         IsAlignedPart(wanted.x, wanted.width, held.x, held.width, top) &&
         IsAlignedPart(wanted.y, wanted.height, held.y, held.height, top);
}

void TargetCache::ShiftCachedTargetLevels(TargetPyramid& pyramid, int top) const {
  const PixelRect& region = pyramid.source.region;
  const PixelPoint shift = {region.x - cached_.source.region.x, region.y - cached_.source.region.y};
  for (int level = 1; level <= top; ++level) {
    const ImageView& whole = cached_.levels[level].pixels;
    // The shifts divide without remainder because CheckTargetCache accepted the region for `top`.
    pyramid.levels.Append(
        {whole.Window(shift.x >> level, shift.y >> level, region.width >> level, region.height >> level), true});
  }
}

bool TargetCache::OwnsStorageAlone() const {
  // The count is also not 1 when there is no block yet, which sends Provide to Allocate.
  if (storage_.use_count() != 1) return false;
  // Unlike reading the count, dropping a reference orders this thread after those that dropped theirs.
  std::shared_ptr<uint8_t[]>(storage_).reset();
  return true;
}

// Drops the old block and pyramid before asking for memory, so a failure leaves the cache empty;
// copies keep the old block alive.
Status TargetCache::Allocate(int64_t bytes) {
  *this = {};
  HostBlock<uint8_t> block = MakeHostBlock(bytes);
  if (block == nullptr) return Status::kNoMemory;
  storage_ = std::move(block);
  storageBytes_ = bytes;
  return Status::kOk;
}

}  // namespace kov::pat
