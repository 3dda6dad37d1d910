/*
 * Measures how well a model's pattern matches itself when turned, and makes the child models for
 * the coarse angles. The automatic step is stored in the model's parameters, from which the child
 * angles and the step in force are then read, so it has to be worked out before the children and
 * the factors. Both measurements copy the model into scratch images of their own, and give up
 * without changing a setting if those cannot be had.
 */
#include "engine/angle/angle_preparation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/angle/angle_settings.h"
#include "engine/angle/angle_steps.h"
#include "engine/model/image_transfer.h"
#include "engine/model/self_correlation.h"
#include "engine/objects/child_models.h"
#include "engine/objects/error_reports.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// A model's pixels, and the scratch images in which it is turned against itself.
struct WorkImages {
  HostBufferHolder pattern;
  HostBufferHolder turned;
  HostBufferHolder overlap;
};

// Nothing after a report.
std::optional<WorkImages> AllocWorkImages(const PatObject& model) {
  const PixelSize size = InquireModelSize(model.id);
  WorkImages images;
  // The chain stops at the first failure, and one report covers all four steps, the copy included.
  // The holders already filled go out of scope with the return.
  if (images.pattern.Alloc(size) == K_NULL || images.turned.Alloc(size) == K_NULL ||
      images.overlap.Alloc(size) == K_NULL || Failed(CopyModelToImage(model.Handle(), images.pattern.Id(), 0))) {
    ReportNoTemporaryBuffer();
    return std::nullopt;
  }
  return images;
}

// Tries the turn in both directions, the negative one as the rest of a full turn: 5 degrees are
// tried as 5 and 355. The worse score counts, and never more than the full score.
double LowestScoreWhenTurned(const WorkImages& images, double angle, Interpolation interpolation) {
  const auto scoreAt = [&](double turn) {
    return CorrelateRotated(images.pattern.Id(), images.turned.Id(), images.overlap.Id(), turn, interpolation);
  };
  return std::min({kFullScorePercent, scoreAt(angle), scoreAt(kDegreesPerTurn - angle)});
}

}  // namespace

void PrepareAngleSearchData(PatObject& model) {
  const ParameterBlock& settings = model.parameters;
  if (!CheckAngleSettings(settings)) return;
  // One run of the probe yields both step and accuracy, so either setting is reason enough for it.
  if (settings.IsParameter2048Marker() || settings.IsParameter1395Percent()) ComputeAutoAngleStep(model);
  BuildRotatedChildren(model);
  ComputeAngleAcceptanceFactors(model);
}

void ComputeAutoAngleStep(PatObject& model) {
  const std::optional<WorkImages> images = AllocWorkImages(model);
  if (!images) return;
  ParameterBlock& settings = model.parameters;
  RotationProbe probe = {.deltaNegative = settings.RangeBelow(),
                         .deltaPositive = settings.RangeAbove(),
                         .interpolation = InterpolationOfMode(settings.InterpolationInForce()),
                         .fraction = settings.stepFraction,
                         .accuracyLimit = settings.Read(K_ANGLE_ACCURACY)};
  if (settings.IsParameter1395Percent()) probe.scoreLimit = settings.accuracyScoreLimit;

  const RotationSteps steps =
      EvaluateModelRotations(images->pattern.Id(), images->turned.Id(), images->overlap.Id(), probe);
  settings.autoAngleStep = steps.step;
  // If the probe gives no accuracy, the earlier one is kept.
  settings.autoAccuracy = steps.accuracy.value_or(settings.autoAccuracy);
}

bool BuildRotatedChildren(PatObject& model) {
  AngleList& children = model.parameters.childModels;
  children.Clear();
  for (const double angle : CoarseAngles(model.parameters)) {
    PatObjectHolder child = AllocChildModel(model, angle);
    if (!child) return false;
    children.Append(std::move(child), angle);
  }
  // Reached only when every angle has its child; the early return above skips it.
  children.stale = 0;
  return true;
}

void ComputeAngleAcceptanceFactors(PatObject& model) {
  const std::optional<WorkImages> images = AllocWorkImages(model);
  if (!images) return;
  ParameterBlock& settings = model.parameters;
  const Interpolation interpolation = InterpolationOfMode(settings.InterpolationInForce());
  const double step = settings.StepInForce();
  settings.coarseFactor = LowestScoreWhenTurned(*images, step, interpolation);
  // The refinement begins with this smaller step. With a step of 9 degrees, the coarse factor is
  // measured at 9 and the fine one at 3.
  settings.fineFactor = LowestScoreWhenTurned(*images, step * kStepShrink, interpolation);
  UpdateAngleAcceptances(model);
}

// Measures nothing, so it is enough by itself when only the model's acceptance has changed.
void UpdateAngleAcceptances(PatObject& model) { model.parameters.StoreAcceptance(model.Model().settings.acceptance); }

}  // namespace kov::pat
