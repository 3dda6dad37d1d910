// The setters of an overscan model, and how its settings reach the sub-models.

#include <algorithm>
#include <cmath>

#include "engine/model/warper.h"
#include "engine/objects/pat_object.h"
#include "engine/overscan/angle_series.h"
#include "engine/overscan/overscan_model.h"

namespace kov::pat {
namespace {

// The floor of the derived coarse acceptance, and the fine sub-models' acceptance itself where
// that is automatic.
constexpr double kLeastAutomaticAcceptance = 10;

void SetParameter(KovId model, int64_t parameter, int64_t value) {
  KpatSetSearchParameter(model, parameter, static_cast<double>(value));
}

// The acceptance comes separately because settings.acceptance is the user's, for finished
// occurrences, while a sub-model often needs a lower one. A field added to SubModelSettings
// reaches the sub-models only if it is handed on here.
void HandSettings(KovId model, const SubModelSettings& settings, double acceptance) {
  KpatSetAccuracy(model, settings.accuracy);
  KpatSetSpeed(model, settings.speed);
  KpatSetCertainty(model, settings.certainty);
  KpatSetNumber(model, settings.number);
  KpatSetAcceptance(model, acceptance);
  SetParameter(model, K_PARAM_FIRST_LEVEL, settings.firstLevel);
  SetParameter(model, K_PARAM_LAST_LEVEL, settings.lastLevel);
  SetParameter(model, K_PARAM_LEVEL_STEP, settings.levelStep);
  SetParameter(model, K_PARAM_PRUNING, settings.pruneMode);
  KpatSetSearchParameter(model, K_PARAM_MARGIN_X, settings.marginX);
  KpatSetSearchParameter(model, K_PARAM_MARGIN_Y, settings.marginY);
  KpatSetSearchParameter(model, K_PARAM_INTERMEDIATE_SCORE, settings.subAcceptance);
  SetParameter(model, K_PARAM_BORDER_MODE, settings.borderMode);
}

// Returns whether the parameter is one that the two sets of sub-models have in common.
bool StoreCommonParameter(SubModelSettings& settings, int64_t parameter, double value) {
  const int64_t whole = Truncate(value, Overflow::kSaturate);
  switch (parameter) {
    case K_PARAM_PRUNING:
      settings.pruneMode = whole;
      break;
    case K_PARAM_MARGIN_X:
      // Margins are cut to whole numbers: 12.7 is stored as 12.
      settings.marginX = static_cast<double>(whole);
      break;
    case K_PARAM_MARGIN_Y:
      settings.marginY = static_cast<double>(whole);
      break;
    case K_PARAM_INTERMEDIATE_SCORE:
      // Stored as given, fraction included, since K_DEFAULT and kNotSet must stay recognisable as
      // automatic.
      settings.subAcceptance = value;
      break;
    case K_PARAM_BORDER_MODE:
      settings.borderMode = whole;
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace

OverscanStatus OverscanModel::SetAngleSearchRange(double angle, double deltaNeg, double deltaPos, double step) {
  // The sum is not finite as soon as one of the three is NaN or infinite, so one test covers them
  // all. A single negative delta passes; two do not.
  if (!std::isfinite(angle + deltaNeg + deltaPos) || (deltaNeg < 0 && deltaPos < 0)) {
    return OverscanStatus::kValueOutOfRange;
  }
  // A NaN step fails these comparisons and the one below, and is refused. All checks come before
  // the first change, so a refused call leaves the settings and the sub-models as they were.
  const bool isStep = step >= kLeastAngleStep && step <= kGreatestAngleRange;
  if (!isStep && step != K_STEP_FROM_PATTERN) return OverscanStatus::kStepOutOfRange;

  OverscanAngleSettings& settings = Requested();
  settings.angle = angle;
  settings.deltaNeg = deltaNeg;
  settings.deltaPos = deltaPos;
  settings.angleStep = step;
  // This frees the sub-models, so the model must be prepared again before the next search.
  ComputeAngleSeries();
  return OverscanStatus::kOk;
}

// This and the three setters below change one value and pass the others as they stand, so they
// share the checks above and their effect on the sub-models.
OverscanStatus OverscanModel::SetAngleValue(double angle) {
  return SetAngleSearchRange(angle, Requested().deltaNeg, Requested().deltaPos, Requested().angleStep);
}

OverscanStatus OverscanModel::SetAngleRangeA(double deltaNeg) {
  return SetAngleSearchRange(Requested().angle, deltaNeg, Requested().deltaPos, Requested().angleStep);
}

OverscanStatus OverscanModel::SetAngleRangeB(double deltaPos) {
  return SetAngleSearchRange(Requested().angle, Requested().deltaNeg, deltaPos, Requested().angleStep);
}

OverscanStatus OverscanModel::SetAngleParam2048(double step) {
  return SetAngleSearchRange(Requested().angle, Requested().deltaNeg, Requested().deltaPos, step);
}

OverscanStatus OverscanModel::SetAngleParam4096(double accuracy) {
  FreeFineModels();
  if (!std::isfinite(accuracy) || accuracy < kLeastAngleAccuracy) return OverscanStatus::kValueOutOfRange;
  Requested().angleAccuracy = accuracy;
  // The accuracy shapes only the fine series, so the coarse sub-models can stay.
  ComputeFineAngleSteps(Requested(), GetAngleParam1395());
  return OverscanStatus::kOk;
}

void OverscanModel::SetAngleParam1395(double stepPercentage) {
  FreeFineModels();
  // No angles are laid out here; Preprocess takes the percentage into account when it probes for
  // the step.
  record_.stepPercentage = stepPercentage;
}

// The sub-models go, for they lie at the earlier angles.
void OverscanModel::ComputeAngleSeries() {
  ComputeCoarseAngleSteps(Requested(), GetAngleStep());
  ComputeFineAngleSteps(Requested(), GetAngleParam1395());
  FreeSubModels();
}

void OverscanModel::SetRegion(const PixelRect& region) {
  for (int64_t PixelRect::*field : {&PixelRect::x, &PixelRect::y, &PixelRect::width, &PixelRect::height}) {
    // Each field is kept or replaced by itself: K_KEEP for all but y moves the window down or up
    // and leaves its size.
    if (region.*field != K_KEEP) record_.region.*field = region.*field;
  }
}

void OverscanModel::SetCenter(Point2D reference) {
  const Point2D offset = reference - CentreOf(record_.modelSize);
  // An offset computed from K_KEEP means nothing, so each coordinate is stored only if it was
  // really given.
  if (reference.x != K_KEEP) record_.referenceOffset.x = offset.x;
  if (reference.y != K_KEEP) record_.referenceOffset.y = offset.y;
}

void OverscanModel::SetNumber(int64_t number) {
  record_.number = record_.fineSettings.number = record_.coarseSettings.number = number;
  // Only the coarse sub-models get the number at once; the fine ones get it with the next
  // ApplyFineSettings.
  for (const PatObjectHolder& model : coarseModels_) KpatSetNumber(model.Id(), number);
}

void OverscanModel::SetAcceptance(double score) {
  record_.fineSettings.acceptance = record_.coarseSettings.acceptance = score;
  // K_DEFAULT means that no acceptance has been derived yet, so there is no measured self-score to
  // scale. Otherwise the earlier measurement is used again with the new score.
  if (fromPattern_.coarseAcceptance != K_DEFAULT) DeriveCoarseAcceptance();
  // The fine sub-models are left alone, because the user's acceptance is applied to their refined
  // occurrences after the search.
  for (const PatObjectHolder& model : coarseModels_) KpatSetAcceptance(model.Id(), CoarseSubAcceptance());
}

void OverscanModel::SetCertainty(double score) {
  record_.fineSettings.certainty = record_.coarseSettings.certainty = score;
  for (const PatObjectHolder& model : coarseModels_) KpatSetCertainty(model.Id(), score);
  for (const PatObjectHolder& model : fineModels_) KpatSetCertainty(model.Id(), score);
}

// Each sub-model set is handed again only what it uses of the parameter.
void OverscanModel::SetSearchParameter(int64_t parameter, double value) {
  const int64_t whole = Truncate(value, Overflow::kSaturate);
  switch (parameter) {
    case K_PARAM_SOURCE_X:
      record_.source.x = whole;
      return;
    case K_PARAM_SOURCE_Y:
      record_.source.y = whole;
      return;
    case K_PARAM_FIRST_LEVEL:
      // The first level concerns only the coarse search and the last level only the fine one. The
      // copies in the record itself answer inquiries.
      record_.firstLevel = record_.coarseSettings.firstLevel = whole;
      ApplyCoarseSettings();
      return;
    case K_PARAM_LAST_LEVEL:
      record_.lastLevel = record_.fineSettings.lastLevel = whole;
      ApplyFineSettings();
      return;
    case K_PARAM_LEVEL_STEP:
      // Both sets are handed their settings again after this, but ApplyCoarseSettings puts 1 in
      // place of the coarse level step.
      record_.fineSettings.levelStep = whole;
      break;
    case K_PARAM_NUMBER_MODE:
      // Any value other than K_EVERY is stored as K_DEFAULT.
      record_.numberMode = static_cast<int32_t>(whole) == K_EVERY ? K_EVERY : K_DEFAULT;
      ApplyCoarseSettings();
      return;
    default:
      // An unknown parameter is passed over silently. The value goes on uncut, since an
      // intermediate score may have a fraction.
      if (!StoreCommonParameter(record_.fineSettings, parameter, value)) return;
      StoreCommonParameter(record_.coarseSettings, parameter, value);
  }
  ApplyFineSettings();
  ApplyCoarseSettings();
}

OverscanStatus OverscanModel::SetSubModelSettings(const SubModelSettings& settings) {
  record_.fineSettings = record_.coarseSettings = settings;
  // The drift was measured with the earlier settings. The mark must go before ApplyFineSettings,
  // which then measures anew if there are fine sub-models; otherwise that waits for the next
  // Prepare.
  record_.driftCalibrated = false;
  FreeFineDrift();
  const OverscanStatus status = ApplyFineSettings();
  ApplyCoarseSettings();
  return status;
}

// An occurrence midway between two coarse angles scores only that share of what it would at its own.
void OverscanModel::DeriveCoarseAcceptance() {
  constexpr double kPerCent = 0.01;
  // A self-score of 80 and an acceptance of 70 give 56. With 12 and 50 it would be 6, so the floor
  // of 10 holds.
  fromPattern_.coarseAcceptance =
      std::max(kLeastAutomaticAcceptance, fromPattern_.rotatedSelfScore * record_.coarseSettings.acceptance * kPerCent);
}

double OverscanModel::CoarseSubAcceptance() const {
  const SubModelSettings& settings = record_.coarseSettings;
  // A score set by the user comes first, then the one derived from the pattern, and until that
  // exists the acceptance for occurrences.
  if (!settings.HasAutomaticAcceptance()) return settings.subAcceptance;
  return fromPattern_.coarseAcceptance != K_DEFAULT ? fromPattern_.coarseAcceptance : settings.acceptance;
}

void OverscanModel::ApplyCoarseSettings() const {
  SubModelSettings settings = record_.coarseSettings;
  // Changed in a copy, so the record keeps the level step that was set.
  settings.levelStep = 1;
  for (const PatObjectHolder& model : coarseModels_) {
    HandSettings(model.Id(), settings, CoarseSubAcceptance());
    SetParameter(model.Id(), K_PARAM_NUMBER_MODE, record_.numberMode);
  }
}

OverscanStatus OverscanModel::ApplyFineSettings() {
  // Before the model is prepared there is nothing to hand on; the setters then only store, and
  // Preprocess comes back here.
  if (fineModels_.empty()) return OverscanStatus::kOk;
  const SubModelSettings& settings = record_.fineSettings;
  // Automatic means the floor and not the user's acceptance, so a weak fine angle is still found.
  // The user's acceptance is applied later, to the refined score.
  const double acceptance = settings.HasAutomaticAcceptance() ? kLeastAutomaticAcceptance : settings.subAcceptance;
  for (const PatObjectHolder& model : fineModels_) HandSettings(model.Id(), settings, acceptance);

  // The settings are handed over first, because the drift is measured by searching with the middle
  // sub-model. A drift that is already calibrated is not measured again.
  const OverscanStatus status = record_.driftCalibrated ? OverscanStatus::kOk : CalibrateAngleDrift();
  // Tested again because calibration gives kOk without a drift when memory runs out. The turned
  // drifts are rebuilt even for a drift measured earlier, since the record holds only the middle
  // one.
  if (record_.driftCalibrated) RotateDriftPolynomials();
  return status;
}

}  // namespace kov::pat
