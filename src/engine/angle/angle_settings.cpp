/*
 * Judges angle settings against fixed limits, and tidies values before a model keeps them.
 * CheckAngleSettings adds a report to AreAngleSettingsSound, which passes each stored value
 * through IsSoundAngleSetting and then tests the step and accuracy that follow from them. Codes
 * such as K_DEFAULT pass beside plain numbers, so the derived values need their own test.
 */
#include "engine/angle/angle_settings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/model/search_settings.h"
#include "engine/objects/error_reports.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// Both ends count as inside. NaN fails the comparisons, so it is never within.
bool IsWithin(double value, double least, double most) { return value >= least && value <= most; }
bool IsStep(double value) { return IsWithin(value, kLeastAngleStep, kGreatestAngleRange); }

double TidyStartAngle(double angle) {
  constexpr double kSnapDistance = 0.001;
  const double withinTurn = NormalizeAngle360(angle);
  const double whole = std::round(withinTurn);
  // Rounding can reach a full turn, hence the second normalizing: 359.9996 becomes 360 and then 0,
  // while 44.99 stays as it is.
  return std::abs(withinTurn - whole) < kSnapDistance ? NormalizeAngle360(whole) : withinTurn;
}

}  // namespace

bool IsSoundAngleSetting(int64_t setting, double value) {
  const bool isDefault = value == K_DEFAULT;
  const int64_t whole = Truncate(value);
  switch (setting) {
    case K_ANGLE_RANGE_BELOW:
    case K_ANGLE_RANGE_ABOVE:
      return isDefault || IsWithin(value, 0, kGreatestAngleRange);
    case K_ANGLE_STEP:
      return isDefault || value == K_STEP_FROM_PATTERN || IsStep(value);
    case K_ANGLE_ACCURACY:
      return isDefault || whole == K_OFF || IsStep(value);
    case K_ANGLE_ACCURACY_SCORE:
      return whole == K_DEFAULT || whole == K_OFF || IsWithin(value, 0, kFullScorePercent);
    case K_ANGLE_STEP_FRACTION:
      return IsWithin(value, 0, 1);
    case K_ANGLE_INTERPOLATION:
      return whole == K_DEFAULT || whole == K_INTERPOLATE_NEAREST || whole == K_INTERPOLATE_BILINEAR ||
             whole == K_INTERPOLATE_BICUBIC;
    default:
      // K_ANGLE_START ends up here, since it is brought into one turn rather than limited.
      return std::isfinite(value);
  }
}

double TidyAngleSetting(int64_t setting, double value) {
  const int64_t whole = Truncate(value);
  if (setting == K_ANGLE_START) return whole == K_DEFAULT ? K_DEFAULT : TidyStartAngle(value);
  if (setting == K_ANGLE_ACCURACY && whole == K_OFF) return K_DEFAULT;
  return value;
}

bool AreAngleSettingsSound(const ParameterBlock& settings) {
  static constexpr std::array kSettings = {K_ANGLE_START,         K_ANGLE_RANGE_BELOW,  K_ANGLE_RANGE_ABOVE,
                                           K_ANGLE_STEP,          K_ANGLE_ACCURACY,     K_ANGLE_ACCURACY_SCORE,
                                           K_ANGLE_STEP_FRACTION, K_ANGLE_INTERPOLATION};
  const auto isSound = [&](int64_t setting) { return IsSoundAngleSetting(setting, settings.Read(setting)); };
  // A default step or K_STEP_FROM_PATTERN passes the first test as a code; only the step in force
  // is a number to test.
  return std::ranges::all_of(kSettings, isSound) && IsStep(settings.StepInForce()) &&
         IsSoundAngleSetting(K_ANGLE_ACCURACY, settings.AccuracyInForce());
}

bool CheckAngleSettings(const ParameterBlock& settings) {
  if (AreAngleSettingsSound(settings)) return true;
  ReportEngineError(Status::kInvalidParameter);
  return false;
}

}  // namespace kov::pat
