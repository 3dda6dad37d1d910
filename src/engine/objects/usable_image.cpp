/*
 * Provides images in a form the engine can read, borrowing the original where it will do and
 * copying it otherwise. The returned holder carries that difference: a borrowed one has the
 * image's own id, which is how ReleaseUsableImage tells whether there is anything to copy back.
 */
#include "engine/objects/usable_image.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace kov::pat {
namespace {

// An empty holder passes through unchanged, so callers need just one check, on the final result.
HostBufferHolder FilledFrom(KovId image, HostBufferHolder copy) {
  if (copy) HostBufCopy(image, copy.Id());
  return copy;
}

}  // namespace

HostBufferHolder GetUsableImage(KovId image) {
  const bool isUsable = HostBufInquire(image, BufItem::kMemoryOwner) != K_NULL && IsMono8(image);
  if (isUsable) return HostBufferHolder(image, Ownership::kBorrowed);
  return FilledFrom(image, HostBufferHolder(HostBufAlloc2d(ImageSize(image))));
}

void ReleaseUsableImage(KovId image, HostBufferHolder usable, CopyBack copyBack) {
  // The copying has to come before Free. A borrowed image is the original itself and needs none.
  if (copyBack == CopyBack::kYes && usable && usable.Id() != image) HostBufCopy(usable.Id(), image);
  usable.Free();
}

HostBufferHolder AllocLikeImage(KovId image) {
  return HostBufferHolder(HostBufAllocColor(ImageBands(image), ImageSize(image), ImagePixelType(image)));
}

HostBufferHolder ImageOnSystem(KovId image, KovId system) {
  if (HostBufInquire(image, BufItem::kSystem) == system) return HostBufferHolder(image, Ownership::kBorrowed);
  return FilledFrom(image, AllocLikeImage(image));
}

bool CopyAttachedData(KovId source, KovId destination) {
  const int64_t size = HostBufInquire(source, BufItem::kAttachedSize);
  std::vector<std::byte> block(size);
  if (!HostGetAttachedData(source, block)) return false;

  const bool canGrow = HostBufInquire(destination, BufItem::kAttachedKind) == kAttachedInHostMemory ||
                       HostBufInquire(destination, BufItem::kAttachedIsFixed) == 0;
  // Reserves before writing, and only if the block does not fit: 300 bytes against a capacity of
  // 256 reserve 300, while a capacity of 512 stays as it is.
  if (canGrow && HostBufInquire(destination, BufItem::kAttachedCapacity) < size) {
    HostBufControl(destination, BufItem::kReserveAttached, size);
  }
  return HostPutAttachedData(destination, block);
}

}  // namespace kov::pat
