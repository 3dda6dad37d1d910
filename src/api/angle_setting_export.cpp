// KpatSetAngle.

#include "api/argument_checks.h"
#include "api/dispatch_table.h"
#include "api/frame/invoke.h"
#include "engine/angle/angle_settings.h"
#include "engine/objects/pat_object.h"
#include "engine/overscan/overscan_adapter.h"

namespace kov::pat {
namespace {

// Markers are recognised by the value's whole part.
template <typename... Markers>
bool IsOneOf(double value, Markers... markers) {
  // The fraction is dropped before comparing, so a marker plus 0.4 still counts as that marker.
  // One match is enough.
  return ((Truncate(value) == markers) || ...);
}

Refusal InRange(bool holds) { return Require(holds, kThirdOutOfRangeText); }
Refusal InList(bool holds) { return Require(holds, L"Parameter 3 not in supported list."); }

// The settings whose refused values the interface calls "not in supported list".
bool IsListSetting(int64_t setting) {
  // CheckSafety picks its message with this, so it has to agree with the cases of
  // CheckAngleSetting that use InList.
  return setting == K_ANGLE_SWITCH || setting == K_ANGLE_TRACE || setting == K_ANGLE_REFINE_WINDOW ||
         setting == K_ANGLE_INTERPOLATION;
}

Refusal CheckAngleSetting(int64_t setting, double value) {
  switch (setting) {
    case K_ANGLE_START:
      // Every start angle passes here. CheckSafety still puts it to IsSoundAngleSetting.
      return {};
    case K_ANGLE_SWITCH:
    case K_ANGLE_TRACE:
      return InList(IsOneOf(value, K_DEFAULT, K_ON, K_OFF));
    case K_ANGLE_RANGE_BELOW:
    case K_ANGLE_RANGE_ABOVE:
    case K_ANGLE_STEP:
    case K_ANGLE_ACCURACY:
    case K_ANGLE_ACCURACY_SCORE:
    case K_ANGLE_STEP_FRACTION:
      return InRange(IsSoundAngleSetting(setting, value));
    case K_ANGLE_REFINE_WINDOW:
      // Refuses negative values and NaN, for which the comparison is false. Whether the value is
      // sound beyond that is left to CheckSafety.
      return InList(value >= 0);
    case K_ANGLE_INTERPOLATION:
      return InList(IsSoundAngleSetting(setting, value));
    default:
      // An unknown setting is the one case that blames parameter 2. It has to be caught here,
      // because CheckSafety would word it as a fault of parameter 3.
      return Refusal::InvalidParameter(L"Parameter 2 not in supported list.");
  }
}

struct SetAngleCore {
  static constexpr Operation kOperation{L"KpatSetAngle", 0x40008C15, KpatSetAngleUnpack};
  using Params = ParamList<ModelInOut, Int32, Double>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck | OptionalMember::kCheckSafety;

  static Refusal Check(KovId, int64_t setting, double value) { return CheckAngleSetting(setting, value).Overriding(); }
  // With the same words as Check.
  static Refusal CheckSafety(KovId, int64_t setting, double value) {
    const bool isSound = IsSoundAngleSetting(setting, value);
    return IsListSetting(setting) ? InList(isSound) : InRange(isSound);
  }
  static void Run(KovId id, int64_t setting, double given) {
    PatObject& model = PatObjectOf(id);
    // The tidied value, not the given one, goes to the engine and into the record below, so the
    // two agree.
    const double value = TidyAngleSetting(setting, given);
    if (model.overscan) {
      SetOverscanAngleParameters(model, setting, value);
    } else {
      SetModelParameter(model, setting, value);
    }
    // The switch is also kept as a whole number in the model's first record, whichever branch was
    // taken above. A change to how the switch is set must keep both places in step.
    if (setting == K_ANGLE_SWITCH) model.records[0].state = Truncate(value);
  }
};

}  // namespace

Operations AngleSettingOperations() { return {SetAngleCore::kOperation}; }

}  // namespace kov::pat

using namespace kov::pat;

void KpatSetAngle(KovId model, int64_t setting, double value) { Invoke<SetAngleCore>(model, setting, value); }
int64_t KpatSetAngleUnpack(KpatCallRecord* record) { return Unpack<SetAngleCore>(record); }
