/*
 * Writes settings into model and result records and drops whatever had been derived from the old
 * values. A model parameter is first judged by code and value, then one switch stores it; settings
 * that preprocessing depends on go through SetAndInvalidate, while the others are plain stores.
 * Acceptance and certainty are held twice, in the settings and in each pyramid level, so they are
 * written together. PreprocessModel closes the cycle: it does the derived work, keeps a copy of
 * the settings it was done for, and sets the flag that a later change takes back.
 */
#include "engine/objects/record_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/model/image_transfer.h"
#include "engine/model/level_analysis.h"
#include "engine/model/self_correlation.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// Saturation matters because callers pass arbitrary doubles: converting one that is out of range
// with a plain cast is undefined in C++. In the 16-bit form below, 40000 becomes 32767.
int64_t ToInt64(double value) { return Truncate(value, Overflow::kSaturate); }
int16_t ToInt16(double value) { return Truncate<int16_t>(value, Overflow::kSaturate); }

// The exchange stores the new value and hands back the old one, so writing the value already there
// leaves the preprocessing intact.
void SetAndInvalidate(ModelRecord& model, int16_t& field, int16_t value) {
  if (std::exchange(field, value) != value) InvalidatePreprocessing(model);
}

void SetInEveryLevel(ModelPyramid& pyramid, float LevelParams::*field, float value) {
  for (int level = 0; level < pyramid.levelCount; ++level) pyramid.levelParams[level].*field = value;
}

// Works in place: each byte is read as a mask value and overwritten with a flag, so running it
// twice on the same mask would compare flags. The comparison is made in 64 bits, so a value
// outside 0 to 255 matches nothing and every pixel becomes kCare.
void MarkDontCarePixels(const MutableImageView& careMask, int64_t value) {
  for (int64_t y = 0; y < careMask.height; ++y) {
    uint8_t* row = careMask.Row(y);
    for (int64_t x = 0; x < careMask.width; ++x) row[x] = row[x] == value ? kDontCare : kCare;
  }
}

// Rounds halves up: 12.5 gives 13 and 12.4 gives 12. Zero, negative numbers and NaN fail the test
// and get the default, but a small positive value such as 0.3 gives a real margin of 0.
int16_t ToMargin(double percent) { return percent > 0 ? ToInt16(percent + 0.5) : kDefaultMarginPercent; }

// Takes the defaults from a freshly built record, so they are defined in one place. Just the four
// level and pruning fields can undo the preprocessing. The source offsets, analysis threshold,
// thorough mode and peak limit keep their values.
void ResetSearchParameters(ModelRecord& model) {
  const ModelRecord defaults;
  SearchSettings& settings = model.settings;
  for (int16_t* field : {&settings.firstLevel, &settings.lastLevel, &settings.levelStep, &settings.pruneMode}) {
    SetAndInvalidate(model, *field, kNotSet);
  }
  settings.marginX = defaults.settings.marginX;
  settings.marginY = defaults.settings.marginY;
  settings.scoreSignMode = defaults.settings.scoreSignMode;
  settings.intermediateMinScore = defaults.settings.intermediateMinScore;
  settings.peakAllowance = defaults.settings.peakAllowance;
  model.setting47 = defaults.setting47;
  model.setting48 = defaults.setting48;
  model.borderMode = defaults.borderMode;
  model.angle = defaults.angle;
  model.numberMode = defaults.numberMode;
}

// IsAcceptedValue lets any value through for a code it has no case for, so unknown codes must be
// stopped here. A new parameter needs an entry in this list as well as a case in
// SetModelSearchParameter.
bool IsKnownParameter(int64_t parameter) {
  static constexpr auto kKnown =
      std::to_array<int64_t>({K_PARAM_RESET,       K_PARAM_SOURCE_X,    K_PARAM_SOURCE_Y,    K_PARAM_FIRST_LEVEL,
                              K_PARAM_LAST_LEVEL,  K_PARAM_LEVEL_STEP,  K_PARAM_PRUNING,     K_PARAM_ANALYSIS_THRESHOLD,
                              K_PARAM_MARGIN_X,    K_PARAM_MARGIN_Y,    K_PARAM_SCORE_SIGN,  K_PARAM_INTERMEDIATE_SCORE,
                              K_PARAM_EXTRA_PEAKS, K_PARAM_SPARE_A,     K_PARAM_SPARE_B,     K_PARAM_THOROUGH,
                              K_PARAM_PEAK_LIMIT,  K_PARAM_BORDER_MODE, K_PARAM_MODEL_ANGLE, K_PARAM_NUMBER_MODE});
  return std::ranges::find(kKnown, parameter) != kKnown.end();
}

// kNotSet passes for any code, ahead of the ranges. Most ranges are checked on the whole part, so
// a level step of 2.7 counts as 2. The angle is checked on the double itself, which also refuses
// infinity.
bool IsAcceptedValue(int64_t parameter, double value) {
  const int64_t whole = ToInt64(value);
  if (whole == kNotSet) return true;
  switch (parameter) {
    case K_PARAM_LAST_LEVEL:
      return whole >= 0;
    case K_PARAM_LEVEL_STEP:
      return whole == 1 || whole == 2;
    case K_PARAM_PRUNING:
      return whole == K_ON || whole == K_OFF;
    case K_PARAM_BORDER_MODE:
      return whole == K_OFF || whole == K_BORDER_OVERHANG;
    case K_PARAM_MODEL_ANGLE:
      return std::abs(value) <= kDegreesPerTurn;
    case K_PARAM_NUMBER_MODE:
      return whole == K_EVERY;
    default:
      return true;
  }
}

// Keeps two fields: the mode in force and the setting as it was asked for. With kNotSet the first
// becomes K_ON while the second stays K_DEFAULT. A mode other than K_ON also clears what is
// cached.
void SetTargetCache(ResultRecord& result, int64_t mode) {
  result.targetCacheMode = mode == kNotSet ? K_ON : mode;
  result.targetCacheSetting = mode == kNotSet ? K_DEFAULT : mode;
  if (result.targetCacheMode != K_ON) ClearTargetCacheFields(result);
}

}  // namespace

void SetModelAcceptance(ModelRecord& model, double score) {
  model.settings.acceptance = static_cast<float>(score);
  // The value is taken from the settings after narrowing to float, so the levels hold exactly the
  // same number. The pyramid is dereferenced, so the model must already have one.
  SetInEveryLevel(*model.pyramid, &LevelParams::acceptance, model.settings.acceptance);
}

void SetModelCertainty(ModelRecord& model, double score) {
  model.settings.certainty = static_cast<float>(score);
  SetInEveryLevel(*model.pyramid, &LevelParams::certainty, model.settings.certainty);
}

// Wraps where ToInt16 would saturate: 65537 is stored as 1.
void SetModelAccuracy(ModelRecord& model, int64_t accuracy) {
  SetAndInvalidate(model, model.settings.accuracy, static_cast<int16_t>(accuracy));
}

void SetModelSpeed(ModelRecord& model, int64_t speed) {
  SetAndInvalidate(model, model.settings.speed, static_cast<int16_t>(speed));
}

void SetModelNumber(ModelRecord& model, int16_t number) { model.settings.number = number; }

void SetModelCenter(ModelRecord& model, Point2D reference) {
  if (reference.x != K_KEEP) model.referenceX = static_cast<float>(reference.x);
  if (reference.y != K_KEEP) model.referenceY = static_cast<float>(reference.y);
}

// Plain stores: moving or resizing the search window leaves the preprocessing valid.
void SetModelPosition(ModelRecord& model, const PixelRect& window) {
  SearchSettings& settings = model.settings;
  if (window.x != K_KEEP) settings.regionOffsetX = window.x;
  if (window.y != K_KEEP) settings.regionOffsetY = window.y;
  if (window.width != K_KEEP) settings.regionSizeX = window.width;
  if (window.height != K_KEEP) settings.regionSizeY = window.height;
}

// The mask is read into the full-size level first, turned into flags there, and the pyramid's care
// masks are then rebuilt. If the allocation fails, the function returns before the mask or the
// preprocessing is touched.
Status SetModelDontCare(ModelRecord& model, KovId mask, PixelPoint origin, int64_t value) {
  LevelRecord& fullSize = model.pyramid->levels[0];
  if (const Status status = AllocLevelAux(fullSize); Failed(status)) return status;
  ReadImageRegion(fullSize.CareMask(), ViewOfImage(mask), origin.x, origin.y);
  MarkDontCarePixels(fullSize.CareMask(), value);
  // Undone without a comparison, since the old mask has already been overwritten.
  InvalidatePreprocessing(model);
  return BuildModelPyramidLevels(*model.pyramid, PyramidBuild::kCareMasks, 0);
}

bool IsAcceptedSearchParameter(int64_t parameter, double value) {
  return IsKnownParameter(parameter) && IsAcceptedValue(parameter, value);
}

Status SetModelSearchParameter(ModelRecord& model, int64_t parameter, double value) {
  // Judging before the switch is what lets a refused call leave the record unchanged, as no case
  // checks its value again.
  if (!IsAcceptedSearchParameter(parameter, value)) return Status::kInvalidParameter;
  SearchSettings& settings = model.settings;
  switch (parameter) {
    case K_PARAM_RESET:
      ResetSearchParameters(model);
      break;
    case K_PARAM_SOURCE_X:
      model.sourceOffsetX = ToInt64(value);
      break;
    case K_PARAM_SOURCE_Y:
      model.sourceOffsetY = ToInt64(value);
      break;
    case K_PARAM_FIRST_LEVEL:
      SetAndInvalidate(model, settings.firstLevel, ToInt16(value));
      break;
    case K_PARAM_LAST_LEVEL:
      SetAndInvalidate(model, settings.lastLevel, ToInt16(value));
      break;
    case K_PARAM_LEVEL_STEP:
      SetAndInvalidate(model, settings.levelStep, ToInt16(value));
      break;
    case K_PARAM_PRUNING:
      SetAndInvalidate(model, settings.pruneMode, ToInt16(value));
      break;
    case K_PARAM_ANALYSIS_THRESHOLD:
      // An analysis made for another threshold would answer for that one.
      if (settings.analysisThreshold != ToInt16(value)) settings.analysisValid = 0;
      // The comparison above needs the old threshold, so the store has to come after it.
      SetAndInvalidate(model, settings.analysisThreshold, ToInt16(value));
      break;
    case K_PARAM_MARGIN_X:
      settings.marginX = ToMargin(value);
      break;
    case K_PARAM_MARGIN_Y:
      settings.marginY = ToMargin(value);
      break;
    case K_PARAM_SCORE_SIGN:
      settings.scoreSignMode = ToInt16(value);
      break;
    case K_PARAM_INTERMEDIATE_SCORE:
      settings.intermediateMinScore = static_cast<float>(value);
      break;
    case K_PARAM_EXTRA_PEAKS:
      settings.peakAllowance = ToInt64(value);
      break;
    case K_PARAM_SPARE_A:
      model.setting47 = static_cast<float>(value);
      break;
    case K_PARAM_SPARE_B:
      model.setting48 = static_cast<float>(value);
      break;
    case K_PARAM_THOROUGH:
      model.thoroughMode = ToInt64(value);
      break;
    case K_PARAM_PEAK_LIMIT:
      model.peakLimit = ToInt64(value);
      break;
    case K_PARAM_BORDER_MODE:
      model.borderMode = ToInt64(value);
      break;
    case K_PARAM_MODEL_ANGLE:
      // Apart from kNotSet, the angle is kept with its sign and fraction; -12.5 stays -12.5.
      model.angle = ToInt64(value) == kNotSet ? 0 : value;
      break;
    case K_PARAM_NUMBER_MODE:
      model.numberMode = value == K_EVERY ? K_EVERY : K_DEFAULT;
      break;
    default:
      return Status::kInvalidParameter;
  }
  return Status::kOk;
}

Status SetResultParameter(ResultRecord& result, int64_t parameter, double value) {
  const int64_t whole = ToInt64(value);
  switch (parameter) {
    case K_PARAM_RESET:
    case K_PARAM_TARGET_CACHE:
      // A reset takes the same path with its value, so kNotSet is what brings the cache back to
      // K_ON.
      SetTargetCache(result, whole);
      break;
    case K_PARAM_KEEP_SUMS:
      result.keepSums = whole == K_ON;
      break;
    case K_PARAM_OUTPUT_UNITS:
      result.outputUnitsSetting = whole == kNotSet ? K_UNITS_AUTOMATIC : whole;
      break;
    case K_PARAM_FORGET_TARGET:
      result.forgetAfterSearch = whole == K_ON;
      // Setting the flag also drops a target cached by an earlier search, without waiting for the
      // next one.
      if (result.forgetAfterSearch) ForgetCachedTarget(result);
      break;
    default:
      return Status::kInvalidParameter;
  }
  return Status::kOk;
}

// The settings are copied last, so the copy includes what the steps before it left there, such as
// analysisValid. The analysis runs just when the first level is to be taken from it.
void PreprocessModel(ModelRecord& model) {
  EvaluateModelShifts(model, 1);
  // The level analysis is costly, so it waits until a setting asks for it.
  if (model.preprocessed == 0) model.settings.analysisValid = 0;
  if (model.settings.firstLevel == K_LEVEL_FROM_ANALYSIS) EnsureLevelAnalysis(model);
  model.preprocessedSettings = model.settings;
  MarkModelPreprocessed(model);
}

// Sets the flag alone; it neither does the work nor copies the settings, as PreprocessModel does.
void MarkModelPreprocessed(ModelRecord& model) { model.preprocessed = 1; }

}  // namespace kov::pat
