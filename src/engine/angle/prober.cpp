#include "engine/angle/prober.h"

#include <algorithm>

#include "engine/angle/angle_steps.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/rotated_model.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

constexpr int64_t kUprightProbeReach = 7;  // in pixels, to every side

// A quarter more than the model's longer side, and even.
int64_t PatchSideFor(const ModelRecord& model) {
  const int64_t side = std::max(model.sizeX, model.sizeY);
  return RoundUp(side + side / 4, 2);
}

// Narrow enough that a window round it cannot overflow, however far off the reference point is.
int64_t WholePixel(double coordinate) { return Truncate<int32_t>(coordinate, Overflow::kSaturate); }

PixelRect WindowAround(Point2D position) {
  constexpr int64_t kSide = 2 * kUprightProbeReach + 1;
  return {WholePixel(position.x) - kUprightProbeReach, WholePixel(position.y) - kUprightProbeReach, kSide, kSide};
}

double InSinglePrecision(double value) { return static_cast<float>(value); }

EngineHandle AllocProbeResult(bool keepsSums) {
  EngineHandle handle = kNoEngineHandle;
  AllocResultRecord(1, handle);
  ResultRecord& result = *ResultRecordOf(handle);
  result.keepSums = keepsSums;
  return handle;
}

}  // namespace

Prober::Prober(const AngleSearchContext& search)
    : search_(search), model_(search.model.Model()), patchSide_(PatchSideFor(model_)) {}

ProbeResult Prober::RotateAndFind(const AngleCandidateNode& candidate, double angle) {
  if (angle != 0) return FindInPatch(candidate, angle);
  return Checked(Search(search_.target, WindowAround(ModelCentreOf(candidate) - ReferenceToCentre()), angle));
}

// The pattern is turned about its centre, for that stays where it is whatever the angle; the reference point does not.
ProbeResult Prober::FindInPatch(const AngleCandidateNode& candidate, double angle) {
  const PatchMapping mapping = {ModelCentreOf(candidate), kDegreesPerTurn - angle};
  if (!FillPatch(mapping)) return {.lackedMemory = true};
  return SearchPatch(mapping, InnerWindow(), angle);
}

ProbeResult Prober::Relocate(const AngleCandidateNode& candidate) {
  const PatchMapping mapping = {ModelCentreOf(candidate), WrapAngle(kDegreesPerTurn - candidate.angle)};
  if (IsUpright(mapping.rotation)) return {};
  const Point2D roundedCentre = {InSinglePrecision(mapping.centre.x), InSinglePrecision(mapping.centre.y)};
  if (!FillPatch({roundedCentre, InSinglePrecision(mapping.rotation)})) return {.lackedMemory = true};
  return SearchPatch(mapping, WholePatchWindow(), candidate.angle);
}

Point2D Prober::ReferenceToCentre() const {
  return CentreOf({model_.sizeX, model_.sizeY}) - Point2D{model_.referenceX, model_.referenceY};
}

Point2D Prober::ModelCentreOf(const AngleCandidateNode& candidate) const {
  return candidate.Position() + TurnOnScreen(ReferenceToCentre(), candidate.angle);
}

PixelRect Prober::InnerWindow() const {
  return {WholePixel(model_.referenceX), WholePixel(model_.referenceY), patchSide_ - model_.sizeX,
          patchSide_ - model_.sizeY};
}

// A window holds positions of the reference point. One that lies outside the model may lie outside the patch too, so
// the window moves with it.
PixelRect Prober::WholePatchWindow() const {
  const auto start = [](float reference, int64_t size) {
    const int64_t pixel = WholePixel(reference);
    return pixel - std::clamp<int64_t>(pixel, 0, size - 1) - 1;
  };
  return {start(model_.referenceX, model_.sizeX), start(model_.referenceY, model_.sizeY), patchSide_, patchSide_};
}

// Half a pixel before the middle along an odd side of the model, whose centre is that of a pixel.
Point2D Prober::PatchCentre() const { return CentreOf({patchSide_ - model_.sizeX % 2, patchSide_ - model_.sizeY % 2}); }

bool Prober::FillPatch(const PatchMapping& mapping) {
  if (!patch_) patch_.Alloc({patchSide_, patchSide_});
  const Sampling sampling = {InterpolationOfMode(search_.model.parameters.InterpolationInForce()), Outside::kZero};
  const Placement placement = {.from = mapping.centre, .angle = mapping.rotation, .to = PatchCentre()};
  if (warper_.Warp(search_.target, patch_.Id(), placement, sampling)) return true;
  ReportNoTemporaryBuffer();
  return false;
}

ProbeResult Prober::SearchPatch(const PatchMapping& mapping, const PixelRect& window, double angle) {
  std::optional<AngleCandidateNode> occurrence = Search(patch_.Id(), window, angle);
  if (occurrence) {
    const Point2D fromCentre = TurnOnScreen(occurrence->Position() - PatchCentre(), -mapping.rotation);
    occurrence->SetPose({mapping.centre + fromCentre, angle});
  }
  return Checked(occurrence);
}

std::optional<AngleCandidateNode> Prober::Search(KovId image, const PixelRect& window, double angle) {
  if (!result_) result_.Reset(AllocProbeResult(search_.keepsSums));
  ResultRecord& result = *ResultRecordOf(result_.Id());
  result.targetCacheMode = K_ON;  // for its scratch memory
  ResetSearchResult(result);

  const FindOptions options = {.pathFlags = search_.options.pathFlags, .overrides = {.window = window, .number = 1}};
  ReportEngineError(FindModelInImage(image, search_.model.Handle(), result_.Id(), options));
  if (result.foundCount < 1) return std::nullopt;
  return CandidateOf(result, 0, angle);
}

ProbeResult Prober::Checked(const std::optional<AngleCandidateNode>& occurrence) const {
  const RegionMapping* check = search_.options.positionCheck;
  if (occurrence && check != nullptr && !check->MapsIntoImage(occurrence->Position())) return {};
  return {.occurrence = occurrence};
}

}  // namespace kov::pat
