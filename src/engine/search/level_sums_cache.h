// The window sums of the top level, which depend on the model's size but not on its pixels.
#pragma once

#include <optional>

#include "engine/search/target_pyramid.h"
#include "kernels/status.h"
#include "kernels/window_sums.h"

namespace kov::pat {

// Everything on which the sums depend.
struct LevelSumsKey {
  TargetSource target;
  int level = 0;
  PixelRect area;  // the pixels that the model covers at any position, in the level's coordinates
  PixelSize model;
  bool wide = false;

  bool operator==(const LevelSumsKey&) const = default;
};

struct LevelSumsCache {
  WindowSums maps;
  std::optional<LevelSumsKey> key;  // set by whoever has filled the maps
};

inline bool IsLevelCacheValid(const LevelSumsCache& cache, const LevelSumsKey& key) { return cache.key == key; }

// Keeps the memory only.
inline void ResetLevelSumsCache(LevelSumsCache& cache) { cache.key.reset(); }

// Unless the cache is valid for the key, empties it and gives its maps the size for that key. Fails with kNoMemory.
inline Status PrepareWindowSums(LevelSumsCache& cache, const LevelSumsKey& key) {
  Status status = Status::kOk;
  if (IsLevelCacheValid(cache, key)) return status;
  ResetLevelSumsCache(cache);
  AllocWindowSums(cache.maps, key.area.width - key.model.width + 1, key.area.height - key.model.height + 1, status);
  return status;
}

}  // namespace kov::pat
