// How fast a pattern's score falls when it is shifted or turned against itself.
//
// Scores are in percent: 100 r^2, and 0 where r is not positive or an image is flat.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/model/model_record.h"
#include "host/host_api.h"
#include "kernels/views.h"

namespace kov::pat {

// Over the size of `a`, which the others must have at least. With a mask, only pixels at which it holds kCare count.
double CorrelateImages(const ImageView& a, const ImageView& b, const ImageView& mask = {});
double CorrelateImages(KovId a, KovId b, KovId mask = K_NULL);

// The score of an image against itself shifted, where the two overlap. The mask goes with the part that starts at
// (dx, dy), or at the edge for a negative shift.
double CorrelateShifted(const ImageView& image, int64_t dx, int64_t dy, const ImageView& mask = {});

// The scores of a level against itself under shifts of -1, 0 and 1 pixels, row by row.
std::array<float, 9> EvaluateLevelShifts(const LevelRecord& level);

// Sets `pruned` and `finerLastLevel` at those levels, from `firstLevel` on, that are smooth enough.
void EvaluateModelShifts(ModelRecord& model, int firstLevel);

// The score of `source` against itself turned by `angle` degrees, where the two overlap. `work` and `mask` are
// scratch images of its size.
double CorrelateRotated(KovId source, KovId work, KovId mask, double angle, Interpolation interpolation);
// The score of `reference` against the middle of the larger `source` turned. `work` has the reference's size.
double CorrelateRotatedSimple(KovId source, KovId reference, KovId work, double angle, Interpolation interpolation);

struct RotationProbe {
  // The whole degrees from -deltaNegative to deltaPositive are tried. Each counts as at most a full turn.
  double deltaNegative = 0;
  double deltaPositive = 0;
  Interpolation interpolation = Interpolation::kBilinear;
  // The step is the first angle whose score lies below this share of the way from the lowest score up to 100.
  double fraction = 0;
  // With a score limit, the accuracy is worked out too: the first angle whose score is no higher.
  std::optional<double> scoreLimit;
  double accuracyLimit = K_OFF;  // the largest accuracy wanted, or K_OFF
};

// In degrees, at least 0.1. The accuracy is never above the step.
struct RotationSteps {
  double step = 0;
  std::optional<double> accuracy;
};

// With the scores of CorrelateRotated.
RotationSteps EvaluateModelRotations(KovId source, KovId work, KovId mask, const RotationProbe& probe);
// With those of CorrelateRotatedSimple.
RotationSteps EvaluateModelRotationsAuto(KovId source, KovId reference, KovId work, const RotationProbe& probe);

}  // namespace kov::pat
