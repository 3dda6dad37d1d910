// The memory in which a target's pyramid is built, and the pyramid that it last held.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/search/target_pyramid.h"
#include "kernels/status.h"

namespace kov::pat {

// What it hands out never depends on what it held before. A copy shares the pixels; whichever of the two then has to
// build another pyramid does so in memory of its own.
class TargetCache {
 public:
  // Makes room for every pyramid of a target of this size. Fails with kNoMemory.
  Status PrepareTarget(PixelSize target);

  // Gives the levels from 0 to `top` of a region of the image; they hold until the cache is next used. Fails with
  // kNoMemory.
  Status Provide(KovId image, const PixelRect& region, int top, ProcessingPathFlags flags, TargetPyramid& pyramid);

  // Keeps the memory only.
  void Forget() { cached_ = {}; }

 private:
  bool CheckTargetCache(const TargetSource& source, int top) const;
  void ShiftCachedTargetLevels(TargetPyramid& pyramid, int top) const;
  bool OwnsStorageAlone() const;
  Status Allocate(int64_t bytes);

  std::shared_ptr<uint8_t[]> storage_;
  int64_t storageBytes_ = 0;
  TargetPyramid cached_;  // without levels when nothing is cached
};

}  // namespace kov::pat
