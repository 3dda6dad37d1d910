// The trial of one window: a model is cut there and searched in the smoothed image.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/auto_model/analysis_layout.h"
#include "host/host_api.h"

namespace kov::pat {

// Positions are in the reduced image.
struct TrialOccurrence {
  double x = 0;
  double y = 0;
  double score = 0;
};

// How well a window stands out from its rivals.
struct Uniqueness {
  PixelPoint centre;  // of the window
  TrialOccurrence best;
  TrialOccurrence second;  // zeros if there is none

  double Lead() const { return best.score - second.score; }
  // Whether the best occurrence is the window itself, rather than a rival.
  bool BestIsNearby() const;
  // The lead, which counts for less the further the best occurrence lies from the window.
  double WeightedScore() const;
};

inline constexpr int64_t kTrialResultEntries = 2;

struct WindowTrial {
  GridWindow window;
  KovId model = K_NULL;  // cut at the window from the sharp image
  KovId smoothed = K_NULL;
  KovId result = K_NULL;  // of kTrialResultEntries
};

// The three stages, in their order: each relies on the settings that the one before gave the model.

void SetUpTrialModel(const WindowTrial& trial);

// Whether the model is still found at its own place, with a good score.
bool SurvivesSmoothing(const WindowTrial& trial);

// Nothing if the model is not found at all.
std::optional<Uniqueness> MeasureUniqueness(const WindowTrial& trial);

}  // namespace kov::pat
