/*
 * Holds the rules for reading, changing and deriving the settings of the angle search. Read turns
 * a stored K_DEFAULT into the value in force for most settings, and returns the accuracy score and
 * the step fraction as they are held. Write stores a value and answers whether the model's
 * preprocessing is undone by it, which SetModelParameter acts on. The acceptances take a path of
 * their own through StoreAcceptance.
 */
#include "engine/objects/parameter_block.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kov::pat {
namespace {

constexpr double kDefaultAngleStep = 5;
constexpr int64_t kDefaultRefineWindow = 14;
constexpr double kLeastChildAcceptance = 10;

template <typename T>
double OrDefault(T value, double fallback) {
  return value == K_DEFAULT ? fallback : static_cast<double>(value);
}

// Returns whether the field changed.
template <typename T>
bool Change(T& field, T value) {
  return std::exchange(field, value) != value;
}

// These settings decide which angles the children have, so a real change marks their list stale
// besides asking for new preprocessing. Writing the value already held does neither.
bool ChangeChildAngles(double& field, double value, AngleList& children) {
  if (!Change(field, value)) return false;
  children.stale = 1;
  return true;
}

}  // namespace

double ParameterBlock::StartAngle() const { return OrDefault(nominalAngle, 0); }
double ParameterBlock::RangeBelow() const { return OrDefault(deltaNeg, 0); }
double ParameterBlock::RangeAbove() const { return OrDefault(deltaPos, 0); }

double ParameterBlock::StepInForce() const {
  // autoAngleStep holds K_DEFAULT until preprocessing has worked it out, so a step left to the
  // pattern reads as 5 degrees before that.
  return OrDefault(IsParameter2048Marker() ? autoAngleStep : angleStep, kDefaultAngleStep);
}

double ParameterBlock::AccuracyInForce() const {
  return OrDefault(IsParameter1395Percent() ? autoAccuracy : angleAccuracy, K_OFF);
}

int64_t ParameterBlock::InterpolationInForce() const {
  return interpolationMode == K_DEFAULT ? K_INTERPOLATE_NEAREST : interpolationMode;
}

double ParameterBlock::Read(int64_t setting) const {
  switch (setting) {
    case K_ANGLE_SWITCH:
      return OrDefault(angleMode, K_OFF);
    case K_ANGLE_START:
      return StartAngle();
    case K_ANGLE_RANGE_BELOW:
      return RangeBelow();
    case K_ANGLE_RANGE_ABOVE:
      return RangeAbove();
    case K_ANGLE_STEP:
      // The setting as it was made, which may be K_STEP_FROM_PATTERN; K_INQUIRE_ANGLE_STEP_USED
      // gives the step that it leads to.
      return OrDefault(angleStep, kDefaultAngleStep);
    case K_ANGLE_ACCURACY:
      return OrDefault(angleAccuracy, K_OFF);
    case K_ANGLE_REFINE_WINDOW:
      return OrDefault(refineWindowSize, kDefaultRefineWindow);
    case K_ANGLE_TRACE:
      return OrDefault(angleTrace, K_OFF);
    case K_ANGLE_INTERPOLATION:
      return static_cast<double>(InterpolationInForce());
    case K_ANGLE_ACCURACY_SCORE:
      return accuracyScoreLimit;
    case K_ANGLE_STEP_FRACTION:
      return stepFraction;
    case K_INQUIRE_ANGLE_STEP_USED:
      return StepInForce();
    case K_INQUIRE_ANGLE_ACCURACY_USED:
      return AccuracyInForce();
    case kSettingChildrenStale:
      return static_cast<double>(childModels.stale);
    default:
      return 0;
  }
}

bool ParameterBlock::Write(int64_t setting, double value) {
  // Worked out for every setting, even those that use only `value`, so it has to cope with a
  // double outside the range of int64_t.
  const int64_t whole = Truncate(value, Overflow::kSaturate);
  switch (setting) {
    case K_ANGLE_SWITCH:
      // Off is stored as K_DEFAULT, so switching off a model whose mode is still at its default is
      // no change and keeps the preprocessing. Read turns it back into K_OFF.
      return Change(angleMode, whole == K_OFF ? K_DEFAULT : whole);
    case K_ANGLE_START:
      return ChangeChildAngles(nominalAngle, OrDefault(value, 0), childModels);
    case K_ANGLE_RANGE_BELOW:
      return ChangeChildAngles(deltaNeg, OrDefault(value, 0), childModels);
    case K_ANGLE_RANGE_ABOVE:
      return ChangeChildAngles(deltaPos, OrDefault(value, 0), childModels);
    case K_ANGLE_STEP:
      return ChangeChildAngles(angleStep, OrDefault(value, kDefaultAngleStep), childModels);
    case K_ANGLE_ACCURACY:
      return Change(angleAccuracy, OrDefault(value, K_OFF));
    case K_ANGLE_INTERPOLATION:
      return Change(interpolationMode, whole == K_DEFAULT ? K_INTERPOLATE_NEAREST : whole);
    case K_ANGLE_ACCURACY_SCORE:
      return Change(accuracyScoreLimit, value);
    case K_ANGLE_STEP_FRACTION:
      return Change(stepFraction, value);
    case K_ANGLE_REFINE_WINDOW:
      // The answer is false even for a new value: this setting and the trace leave the
      // preprocessing as it is.
      refineWindowSize = whole;
      return false;
    case K_ANGLE_TRACE:
      angleTrace = whole;
      return false;
    case kSettingChildrenStale:
      childModels.stale = whole;
      return false;
    default:
      return false;
  }
}

void ParameterBlock::StoreAcceptance(double value) {
  acceptance = value;
  // The factors are percentages: 70 with a factor of 80 gives 70 * 80 * 0.01 = 56, while 20 with
  // 40 gives 8 and is raised to 10. They are read now, so after they change this has to be called
  // again for the scaled values to follow.
  coarseAcceptance = std::max(kLeastChildAcceptance, value * coarseFactor * 0.01);
  fineAcceptance = std::max(kLeastChildAcceptance, value * fineFactor * 0.01);
}

// Read gives 0 for a code that it does not know, so this list is what tells an answer of 0 from no
// answer. kSettingChildrenStale is left out, although Read accepts it.
bool IsAngleQuestion(int64_t question) {
  static constexpr std::array kQuestions = {K_ANGLE_SWITCH,
                                            K_ANGLE_START,
                                            K_ANGLE_RANGE_BELOW,
                                            K_ANGLE_RANGE_ABOVE,
                                            K_ANGLE_STEP,
                                            K_ANGLE_ACCURACY,
                                            K_ANGLE_REFINE_WINDOW,
                                            K_ANGLE_TRACE,
                                            K_ANGLE_INTERPOLATION,
                                            K_ANGLE_ACCURACY_SCORE,
                                            K_ANGLE_STEP_FRACTION,
                                            K_INQUIRE_ANGLE_STEP_USED,
                                            K_INQUIRE_ANGLE_ACCURACY_USED};
  return std::find(kQuestions.begin(), kQuestions.end(), question) != kQuestions.end();
}

}  // namespace kov::pat
