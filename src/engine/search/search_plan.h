// Everything that is decided before the first pixel of the target is read: where to look, at which levels of the
// pyramids, and with which thresholds. A plan is made anew for each search, so that a search never writes to its model.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/model/model_record.h"
#include "engine/search/find.h"
#include "host/host_api.h"
#include "kernels/views.h"

namespace kov::pat {

// A range of positions of the model's centre pixel at one level, both ends included.
struct PositionBox {
  int64_t x0 = 0;
  int64_t y0 = 0;
  int64_t x1 = 0;
  int64_t y1 = 0;

  bool operator==(const PositionBox&) const = default;
  int64_t Width() const { return x1 - x0 + 1; }
  int64_t Height() const { return y1 - y0 + 1; }
  bool IsEmpty() const { return x1 < x0 || y1 < y0; }
};

// All positions that are searched at one level. Level 0 counts from the target's corner, the others from the region's.
using LevelWindow = PositionBox;

// In pixels of the target.
struct SearchGeometry {
  PixelRect window;  // where the model's centre pixel may lie
  PixelRect region;  // what the target's pyramid covers: the window, and as much round it as the model needs
  int64_t smallestWindowSize = 0;
};

struct LevelPlan {
  LevelParams params;
  LevelWindow window;
  int16_t scoreSignMode = kNotSet;
  Evaluation evaluation = Evaluation::kFull;
};

enum class SearchKind {
  kOneModel,
  kPooled,  // several models compete for one result
};

struct SearchPlan {
  SearchKind kind = SearchKind::kOneModel;
  SearchGeometry geometry;
  int top = 0;                    // the coarsest level searched
  int last = 0;                   // the finest
  std::vector<LevelPlan> levels;  // from 0 to top

  int64_t number = 1;  // occurrences wanted, or kAllOccurrences
  float acceptance = 0;
  int64_t peakCap = 0;  // the most peaks taken from one score map, unless all occurrences are wanted
  bool thorough = false;
  bool keepsModelInside = false;  // positions at which the model would overhang the target are left out
  bool extentsFromSize = false;

  // The pattern's own axes, along which margins are measured.
  bool isTurned = false;
  SineCosine orientation = {0, 1};

  // The distances between two positions along those axes.
  Point2D DistancesAlongPattern(Point2D a, Point2D b) const;
};

// Nothing when the search window and the target have no position in common.
std::optional<SearchGeometry> ComputeSearchGeometry(const ModelRecord& model, PixelSize target,
                                                    const SearchOverrides& overrides);

struct LevelRange {
  int first = 0;
  int last = 0;
};

// The levels that the model's settings ask for, as far as its pyramid and the size of the window allow.
LevelRange ChooseSearchLevels(ModelRecord& model, int64_t smallestWindowSize, const SearchOverrides& overrides);

// Nothing when there is nowhere to search. The model is written only if it asks for a level analysis that it lacks.
std::optional<SearchPlan> PlanSearch(ModelRecord& model, PixelSize target, const SearchOverrides& overrides,
                                     SearchKind kind);

// The least distance of two peaks, as the model's share of an extent.
PixelSize MarginFromPercent(const ModelRecord& model, PixelSize extent);

}  // namespace kov::pat
