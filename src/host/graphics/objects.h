// Graphics contexts and graphic lists.
#pragma once

#include <atomic>
#include <span>
#include <vector>

#include "host/runtime/registry.h"

namespace kov::host {

inline constexpr int64_t kDefaultColor = 255;

struct GraphicsContext : Object {
  static constexpr ObjectType kType = ObjectType::kGraphicsContext;
  static constexpr const wchar_t* kWrongId = L"The id does not name a graphics context.";

  GraphicsContext() : Object(kType) {}

  std::atomic<int64_t> color = kDefaultColor;
};

// The colour of a context, the default one included.
std::atomic<int64_t>& ColorOfContext(KovId context);

struct GraphicList : Object {
  static constexpr ObjectType kType = ObjectType::kGraphicList;
  static constexpr const wchar_t* kWrongId = L"The id does not name a graphic list.";

  GraphicList() : Object(kType) {}

  // Refuses an index that names no graphic.
  const KovGraphic& At(int64_t index) const;

  void Append(std::span<const KovGraphic> more) { graphics.insert(graphics.end(), more.begin(), more.end()); }

  std::vector<KovGraphic> graphics;
  int64_t drawingOperation = 0;
};

// Refuses unknown codes, negative sizes and numbers that are not finite.
void CheckGraphic(const KovGraphic& graphic);

// Gives the image a list of its own with these graphics.
void SetRegion(KovId image, std::span<const KovGraphic> graphics);

}  // namespace kov::host
