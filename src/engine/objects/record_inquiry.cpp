/*
 * Answers inquiry codes from the engine's own records. InquireObject finds out whether the handle
 * names a model or a result and passes the code to the switch for that kind; a model's code may go
 * on to a second switch for the search parameters. Each switch returns an optional number, and
 * Deliver turns that into a status and the caller's answer. Most values are given as stored, while
 * a few are worked out on the spot.
 */
#include "engine/objects/record_inquiry.h"

#include <optional>

#include "engine/model/level_analysis.h"
#include "engine/model/model_record.h"
#include "engine/search/result_record.h"
#include "host/host_api.h"

namespace kov::pat {
namespace {

using Answer = std::optional<double>;

// Either of the two host settings is enough to get the depth stored for pyramid level 0; otherwise
// the answer is the constant kBitsPerPixel.
int64_t PixelBits(const ModelRecord& model) {
  const bool tellsStoredDepth = HostSysInquire(SystemItem::kReportsModelDepth) == K_ON ||
                                HostSysInquire(SystemItem::kReportsModelDepthAlso) == K_ON;
  return tellsStoredDepth ? model.pyramid->levels[0].bitsPerPixel : kBitsPerPixel;
}

// Has the levels worked out before the caller reads them from the settings. That step gets the
// model as non-const, which is why InquireModel cannot take a const one.
const SearchSettings& WithChosenLevels(ModelRecord& model) {
  ComputeDefaultLevels(model);
  return model.settings;
}

Answer InquireSearchParameter(const ModelRecord& model, int64_t code) {
  const SearchSettings& settings = model.settings;
  switch (code) {
    case K_PARAM_SOURCE_X:
      return model.sourceOffsetX;
    case K_PARAM_SOURCE_Y:
      return model.sourceOffsetY;
    case K_PARAM_FIRST_LEVEL:
      return settings.firstLevel;
    case K_PARAM_LAST_LEVEL:
      return settings.lastLevel;
    case K_PARAM_LEVEL_STEP:
      return settings.levelStep;
    case K_PARAM_PRUNING:
      return settings.pruneMode;
    case K_PARAM_MARGIN_X:
      return settings.marginX;
    case K_PARAM_MARGIN_Y:
      return settings.marginY;
    case K_PARAM_SCORE_SIGN:
      return settings.scoreSignMode;
    case K_PARAM_INTERMEDIATE_SCORE:
      return settings.intermediateMinScore;
    case K_PARAM_EXTRA_PEAKS:
      return settings.peakAllowance;
    case K_PARAM_PEAK_LIMIT:
      return model.peakLimit;
    case K_PARAM_BORDER_MODE:
      return model.borderMode;
    case K_PARAM_MODEL_ANGLE:
      return model.angle;
    case K_PARAM_ANALYSIS_THRESHOLD:
      return settings.analysisThreshold;
    case K_PARAM_NUMBER_MODE:
      return model.numberMode;
    default:
      // An empty optional differs from an answer of 0: it means that neither model switch knows
      // the code, and Deliver makes it kInvalidParameter.
      return std::nullopt;
  }
}

Answer InquireModel(ModelRecord& model, int64_t code) {
  const SearchSettings& settings = model.settings;
  switch (code) {
    case K_INQUIRE_WIDTH:
    case K_INQUIRE_WIDTH_WITH_MARGIN:
      // Both width codes give the same number, as both height codes do: no margin is added.
      return model.sizeX;
    case K_INQUIRE_HEIGHT:
    case K_INQUIRE_HEIGHT_WITH_MARGIN:
      return model.sizeY;
    case K_INQUIRE_REFERENCE_X:
      return model.referenceX;
    case K_INQUIRE_REFERENCE_Y:
      return model.referenceY;
    case K_INQUIRE_SOURCE_REFERENCE_X:
      // An offset of 100 and a reference of 31.5 give 131.5; the fraction of the reference point
      // is kept.
      return static_cast<double>(model.sourceOffsetX) + model.referenceX;
    case K_INQUIRE_SOURCE_REFERENCE_Y:
      return static_cast<double>(model.sourceOffsetY) + model.referenceY;
    case K_INQUIRE_SPEED:
      return settings.speed;
    case K_INQUIRE_WINDOW_X:
      return settings.regionOffsetX;
    case K_INQUIRE_WINDOW_Y:
      return settings.regionOffsetY;
    case K_INQUIRE_WINDOW_WIDTH:
      return settings.regionSizeX;
    case K_INQUIRE_WINDOW_HEIGHT:
      return settings.regionSizeY;
    case K_INQUIRE_ACCURACY:
      return settings.accuracy;
    case K_INQUIRE_PREPROCESSED:
      return model.preprocessed;
    case K_INQUIRE_ACCEPTANCE:
      return settings.acceptance;
    case K_INQUIRE_NUMBER:
      return settings.number;
    case K_INQUIRE_CERTAINTY:
      return settings.certainty;
    case K_INQUIRE_PIXEL_BITS:
      return PixelBits(model);
    case K_INQUIRE_CHOSEN_FIRST_LEVEL:
      return WithChosenLevels(model).computedFirstLevel;
    case K_INQUIRE_CHOSEN_LAST_LEVEL:
      return WithChosenLevels(model).computedLastLevel;
    case K_INQUIRE_MODEL_TYPE:
      return model.modelKind;
    case K_INQUIRE_COARSEST_LEVEL:
      // Levels count from 0, so a pyramid of 5 levels has 4 as its coarsest.
      return model.pyramid->levelCount - 1;
    default:
      return InquireSearchParameter(model, code);
  }
}

Answer InquireResult(const ResultRecord& result, int64_t code) {
  switch (code) {
    case K_INQUIRE_ENTRIES:
      // Given as stored, so a result without a limit reads kNotSet here, not the K_DEFAULT that
      // its angle results use.
      return result.numberWanted;
    case K_PARAM_TARGET_CACHE:
      return result.targetCacheSetting;
    case K_PARAM_KEEP_SUMS:
      return result.keepSums ? K_ON : K_OFF;
    case K_PARAM_FORGET_TARGET:
      return result.forgetAfterSearch ? K_ON : K_OFF;
    case K_PARAM_OUTPUT_UNITS:
      return result.outputUnitsSetting;
    default:
      return std::nullopt;
  }
}

Status Deliver(Answer found, double& answer) {
  // Without a value the caller's own number is written back, which leaves it as it was. It is read
  // here either way, so the caller must have initialised it.
  answer = found.value_or(answer);
  return found ? Status::kOk : Status::kInvalidParameter;
}

}  // namespace

Status InquireObject(EngineHandle handle, int64_t code, double& answer) {
  // The lookups return null for a handle of another kind, so one that is neither a model nor a
  // result passes both and ends at kNoSuchHandle with `answer` untouched.
  if (ModelRecord* model = ModelRecordOf(handle)) return Deliver(InquireModel(*model, code), answer);
  if (const ResultRecord* result = ResultRecordOf(handle)) return Deliver(InquireResult(*result, code), answer);
  return Status::kNoSuchHandle;
}

}  // namespace kov::pat
