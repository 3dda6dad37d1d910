// KpatSetAngle.

#include <cmath>

#include "api/argument_checks.h"
#include "api/dispatch_table.h"
#include "api/frame/invoke.h"
#include "engine/objects/pat_object.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// Markers are recognised by the value's whole part.
template <typename... Markers>
bool IsOneOf(double value, Markers... markers) {
  return ((Truncate(value) == markers) || ...);
}

bool IsWithin(double value, double least, double most) { return value >= least && value <= most; }
bool IsRange(double value) { return IsWithin(value, 0, kGreatestAngleRange); }
bool IsStep(double value) { return IsWithin(value, kLeastAngleStep, kGreatestAngleRange); }

Refusal InRange(bool holds) { return Require(holds, kThirdOutOfRangeText); }
Refusal InList(bool holds) { return Require(holds, L"Parameter 3 not in supported list."); }

Refusal CheckAngleSetting(int64_t setting, double value) {
  switch (setting) {
    case K_ANGLE_START:
      return {};
    case K_ANGLE_SWITCH:
    case K_ANGLE_TRACE:
      return InList(IsOneOf(value, K_DEFAULT, K_ON, K_OFF));
    case K_ANGLE_RANGE_BELOW:
    case K_ANGLE_RANGE_ABOVE:
      return InRange(IsOneOf(value, K_DEFAULT) || IsRange(value));
    case K_ANGLE_STEP:
      return InRange(IsOneOf(value, K_DEFAULT, K_STEP_FROM_PATTERN) || IsStep(value));
    case K_ANGLE_ACCURACY:
      return InRange(IsOneOf(value, K_DEFAULT, K_OFF) || IsStep(value));
    case K_ANGLE_ACCURACY_SCORE:
      return InRange(IsOneOf(value, K_DEFAULT, K_OFF) || IsWithin(value, 0, 100));
    case K_ANGLE_STEP_FRACTION:
      return InRange(IsWithin(value, 0, 1));
    case K_ANGLE_REFINE_WINDOW:
      return InList(value >= 0);
    case K_ANGLE_INTERPOLATION:
      return InList(IsOneOf(value, K_DEFAULT, K_INTERPOLATE_NEAREST, K_INTERPOLATE_BILINEAR, K_INTERPOLATE_BICUBIC));
    default:
      return Refusal::InvalidParameter(L"Parameter 2 not in supported list.");
  }
}

// Whether the number of angles that a search visits stays bounded.
bool KeepsSearchBounded(int64_t setting, double value) {
  switch (setting) {
    case K_ANGLE_RANGE_BELOW:
    case K_ANGLE_RANGE_ABOVE:
      return value == K_DEFAULT || IsRange(value);
    case K_ANGLE_STEP:
      return value >= kLeastAngleStep;
    case K_ANGLE_ACCURACY:
      return value >= kLeastAngleStep || IsOneOf(value, K_OFF);
    default:
      return true;
  }
}

// Within [0, 360), and a whole number of degrees if it is all but that.
double TidyStartAngle(double angle) {
  constexpr double kSnapDistance = 0.001;
  const double withinTurn = NormalizeAngle360(angle);
  const double whole = std::round(withinTurn);
  return std::abs(withinTurn - whole) < kSnapDistance ? NormalizeAngle360(whole) : withinTurn;
}

double TidyValue(int64_t setting, double value) {
  if (setting == K_ANGLE_START) return IsOneOf(value, K_DEFAULT) ? K_DEFAULT : TidyStartAngle(value);
  if (setting == K_ANGLE_ACCURACY && IsOneOf(value, K_OFF)) return K_DEFAULT;
  return value;
}

struct SetAngle {
  static constexpr Operation kOperation{L"KpatSetAngle", 0x40008C15, KpatSetAngleUnpack};
  using Params = ParamList<ModelInOut, Int32, Double>;

  static Refusal Check(KovId, int64_t setting, double value) { return CheckAngleSetting(setting, value).Overriding(); }
  static Refusal CheckSafety(KovId, int64_t setting, double value) {
    return InRange(std::isfinite(value) && KeepsSearchBounded(setting, value));
  }
  static void Run(KovId id, int64_t setting, double given) {
    PatObject& model = PatObjectOf(id);
    const double value = TidyValue(setting, given);
    SetModelParameter(model, setting, value);
    if (setting == K_ANGLE_SWITCH) model.records[0].state = Truncate(value);
  }
};

}  // namespace

Operations AngleSettingOperations() { return {SetAngle::kOperation}; }

}  // namespace kov::pat

using namespace kov::pat;

void KpatSetAngle(KovId model, int64_t setting, double value) { Invoke<SetAngle>(model, setting, value); }
int64_t KpatSetAngleUnpack(KpatCallRecord* record) { return Unpack<SetAngle>(record); }
