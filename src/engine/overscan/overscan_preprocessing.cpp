// How an overscan model builds its sub-models and measures how its pattern behaves when it is turned.

#include <algorithm>
#include <array>
#include <utility>

#include "engine/model/self_correlation.h"
#include "engine/model/warper.h"
#include "engine/objects/classic_find.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/rotated_model.h"
#include "engine/overscan/drift.h"
#include "engine/overscan/overscan_model.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// The drift is sampled a little beyond half of the widest fine step, to either side.
constexpr size_t kDriftSampleCount = 21;
// Twenty steps of 0.11 cover 2.2 degrees, so the 21 samples run from -1.1 to 1.1 about the fine
// centre. Change count, step and reach together, or the samples no longer lie evenly on both
// sides.
constexpr double kDriftSampleStep = 0.11;
constexpr double kDriftSampleReach = 1.1;
constexpr int64_t kDriftWindowReach = 4;  // in pixels
constexpr float kDriftAcceptance = 10;

// The model without its margin, and a scratch image of that size.
struct SelfScoreImages {
  explicit SelfScoreImages(const OverscanModel& model) : pattern(model.ModelBuffer(), model.GetModelBufferInfo()) {
    // The allocation is not tried if the first holder is already empty. A failure is reported
    // here, so callers only test AreComplete and need not report again.
    if (!pattern || turned.Alloc(model.Record().modelSize) == K_NULL) ReportNoTemporaryBuffer();
  }
  bool AreComplete() const { return pattern && turned; }

  ChildBufferHolder pattern;
  HostBufferHolder turned;
};

// Searches the middle of an image of this size, at full resolution only.
FindOptions DriftSearchOptions(PixelSize image) {
  FindOptions options = MakeFindOptions(nullptr, nullptr);
  // For a width of 101 the window starts at 50 - 4 = 46 and is 8 pixels wide. The pattern is
  // turned about the image's centre, so it can only be a drift away from there.
  const PixelRect window = {(image.width - 1) / 2 - kDriftWindowReach, (image.height - 1) / 2 - kDriftWindowReach,
                            2 * kDriftWindowReach, 2 * kDriftWindowReach};
  options.overrides = {.window = window, .number = 1, .acceptance = kDriftAcceptance, .firstLevel = 0};
  return options;
}

}  // namespace

// BuildSubModels keeps a set that exists, so after a failure both sets are freed. Otherwise the
// next call would go on with what this one left behind.
OverscanStatus OverscanModel::Prepare() {
  const OverscanStatus status = Preprocess();
  if (Failed(status)) FreeSubModels();
  return status;
}

OverscanStatus OverscanModel::Preprocess() {
  if (!internalResult_) internalResult_.Reset(KpatAllocResultNoCaching(system_, K_DEFAULT, nullptr));
  if (!internalResult_) return OverscanStatus::kNoInternalResult;

  // This comes first because it lays out the requested angle series anew and frees the sub-models.
  // The settings in force are then copied from the request, and the models are built from that
  // copy.
  if (HasAutomaticStep() || HasStepPercentage()) ComputeAutomaticStep();
  settingsInForce_ = Requested();
  if (!BuildCoarseModels() || !BuildFineModels()) return OverscanStatus::kNoResources;

  // SetSubModelSettings replaces the number in both sets of settings, so the record's own is put
  // back before they are handed on.
  SetNumber(record_.number);
  // The acceptance must be known before the coarse settings are applied, since CoarseSubAcceptance
  // reads it. The fine settings come last and may measure the drift, which takes finished fine
  // sub-models.
  ComputeCoarseAcceptance();
  ApplyCoarseSettings();
  return ApplyFineSettings();
}

void OverscanModel::ComputeAutomaticStep() {
  const SelfScoreImages images(*this);
  // Without the images the earlier step and series stay as they are, and the models are built with
  // those.
  if (!images.AreComplete()) return;
  RotationProbe probe = {.deltaNegative = Requested().deltaNeg,
                         .deltaPositive = Requested().deltaPos,
                         .interpolation = InterpolationOfMode(settingsInForce_.interpolationMode),
                         .fraction = GetStepFactor(),
                         .accuracyLimit = Requested().angleAccuracy};
  if (HasStepPercentage()) probe.scoreLimit = GetStepPercentage();

  const RotationSteps steps = EvaluateModelRotationsAuto(ModelBuffer(), images.pattern.Id(), images.turned.Id(), probe);
  fromPattern_.autoStep = steps.step;
  // The probe may give a step without an accuracy; the earlier accuracy then stays.
  fromPattern_.autoAccuracy = steps.accuracy.value_or(fromPattern_.autoAccuracy);
  ComputeAngleSeries();
}

// A set that exists is kept.
bool OverscanModel::BuildSubModels(const AngleSeries& angles, SubModels& models) const {
  if (!models.empty()) return true;
  // The set is gathered apart and moved over only when complete, so a failure leaves the member
  // empty and frees the part already built.
  SubModels built;
  double angle = angles.first;
  // The order of the models is that of the angles, and the searches rely on it to turn a model's
  // index into its angle. A first angle of -10 with a step of 5 and a count of 3 gives -10, -5 and
  // 0.
  for (int64_t index = 0; index < angles.count; ++index, angle += angles.step) {
    built.emplace_back(settingsInForce_.fromBuffer ? BuildRotatedSubModelFromBuffer(angle)
                                                   : BuildRotatedSubModel(angle));
    if (!built.back()) return false;
    HostControl(built.back().Id(), ObjectItem::kIsComponent, 1);
  }
  models = std::move(built);
  return true;
}

// The source has its margin but the turned copy only the model's size, so the corners are filled
// with real pixels from the margin.
KovId OverscanModel::BuildRotatedSubModel(double angle) const {
  const auto [width, height] = record_.modelSize;
  const HostBufferHolder turned(HostBufAlloc2d(record_.modelSize));
  if (!RotateModelBuffer(angle, turned.Id())) return K_NULL;
  return KpatAllocModel(system_, turned.Id(), 0, 0, width, height, K_MODEL_CLASSIC, nullptr);
}

// Used when the model has no margin to fill the corners from. The copy therefore gets the diagonal
// size instead of the model's own.
KovId OverscanModel::BuildRotatedSubModelFromBuffer(double angle) const {
  const KovId model = AllocRotatedModelCore(system_, ModelBuffer(), {angle, RotatedSize::kDiagonal});
  if (model != K_NULL) KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return model;
}

// Centre on centre. False without a destination, or when the host has no memory.
bool OverscanModel::RotateModelBuffer(double angle, KovId destination) const {
  // Callers pass on the result of an allocation unchecked, so a failed one ends here.
  if (destination == K_NULL) return false;
  const Placement placement = {.from = CentreOf(record_.enlargedSize),
                               .angle = angle,
                               .to = CentreOf(ImageSize(destination)),
                               .aspectRatio = settingsInForce_.aspectRatio};
  // Bilinear whatever the interpolation mode in force; that mode serves the self-scores and the
  // turning of the target.
  return Warper().Warp(ModelBuffer(), destination, placement, {Interpolation::kBilinear});
}

void OverscanModel::ComputeCoarseAcceptance() {
  if (!record_.coarseSettings.HasAutomaticAcceptance()) return;
  const double halfStep = settingsInForce_.coarse.step / 2;
  // A pattern is at most half a step from the nearest coarse angle. With a step of 5 the angles
  // are 2.5 and 357.5, which is 2.5 the other way.
  fromPattern_.rotatedSelfScore = MinRotatedSelfScore(std::array{halfStep, kDegreesPerTurn - halfStep});
  DeriveCoarseAcceptance();
}

double OverscanModel::MinRotatedSelfScore(std::span<const double> angles) const {
  const SelfScoreImages images(*this);
  // A full score lowers nothing, so the acceptance derived from it is the user's own, or the least
  // automatic one if that is higher.
  if (!images.AreComplete()) return kFullScorePercent;
  const Interpolation interpolation = InterpolationOfMode(settingsInForce_.interpolationMode);
  double lowest = kFullScorePercent;
  for (const double angle : angles) {
    const double score =
        CorrelateRotatedSimple(ModelBuffer(), images.pattern.Id(), images.turned.Id(), angle, interpolation);
    lowest = std::min(lowest, score);
  }
  return lowest;
}

// Without memory for it the step is left out, after a report: the model works, if less exactly.
OverscanStatus OverscanModel::CalibrateAngleDrift() {
  // The count of fine angles is odd, so this is the true middle: index 2 of 5. There must be at
  // least one model, which ApplyFineSettings checks.
  const KovId middle = fineModels_[fineModels_.size() / 2].Id();
  KpatSetCertainty(middle, kFullScorePercent);
  const OverscanStatus status = MeasureDrift(middle);
  // The user's certainty is put back before the status is looked at, so it returns on failure too.
  KpatSetCertainty(middle, record_.fineSettings.certainty);
  if (status != OverscanStatus::kNoResources) return status;
  ReportNoTemporaryBuffer();
  return OverscanStatus::kOk;
}

OverscanStatus OverscanModel::MeasureDrift(KovId subModel) {
  const HostBufferHolder turned(HostBufAlloc2d(record_.enlargedSize));
  const FindOptions options = DriftSearchOptions(record_.enlargedSize);
  PatObject& result = PatObjectOf(GetInternalResult());
  std::array<DriftSample, kDriftSampleCount> samples;
  double angle = settingsInForce_.fineCentre - kDriftSampleReach;
  for (DriftSample& sample : samples) {
    // False also when the allocation above failed, as the destination is then null.
    if (!RotateModelBuffer(angle, turned.Id())) return OverscanStatus::kNoResources;
    // The result is shared by all samples; emptying it keeps an earlier occurrence from being
    // counted for this angle.
    EmptyResult(result);
    const Status status = FindAtFixedOrientation(turned.Id(), PatObjectOf(subModel), result, options);
    if (status == Status::kNoMemory) return OverscanStatus::kNoResources;
    if (result.Result().foundCount < 1) return OverscanStatus::kCalibrationMissed;
    const OccurrenceRecord& found = result.Result().occurrences[0];
    // The pattern was turned about the centre, so its true position is the centre and the rest is
    // drift: found at 50.2 instead of 50, it is 0.2.
    sample = {angle - settingsInForce_.fineCentre, Point2D{found.x, found.y} - CentreOf(record_.enlargedSize)};
    angle += kDriftSampleStep;
  }
  // Written only after all samples succeeded, so a failed run leaves the record untouched.
  record_.drift = FitDrift(samples);
  record_.driftCalibrated = true;
  return OverscanStatus::kOk;
}

void OverscanModel::RotateDriftPolynomials() {
  const AngleSeries& angles = settingsInForce_.fine;
  fineDrifts_.resize(fineModels_.size());
  // The record holds the drift of the middle sub-model only, and each of the others gets it turned
  // by its distance from the middle. Five angles with a step of 1 give -2, -1, 0, 1 and 2.
  double fromMiddle = angles.first - settingsInForce_.fineCentre;
  for (Drift& drift : fineDrifts_) {
    drift = TurnDrift(record_.drift, fromMiddle);
    fromMiddle += angles.step;
  }
}

}  // namespace kov::pat
