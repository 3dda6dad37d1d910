/*
 * Connects a model object to the overscan model it may hold. A setter passes its value on and does
 * nothing if there is no such model. An angle setting is first compared with the present one,
 * because a change costs the object its preprocessing. A find checks that both the object and its
 * sub-models are ready, runs the search and copies the occurrences into the result record. A
 * question goes through a chain of lookups, whole numbers first, until one of them has an answer.
 */
#include "engine/overscan/overscan_adapter.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/objects/classic_find.h"
#include "engine/objects/error_reports.h"
#include "engine/overscan/overscan_search.h"

namespace kov::pat {
namespace {

// No record knows this code, so the object refuses it.
constexpr int64_t kUnusedParameter = 54;

void AppendOccurrence(const OverscanOccurrence& found, const ModelRecord& model, const RegionMapping* mapping,
                      ResultRecord& result) {
  // Mapped before the record is made, so that position and angle are in the same coordinates.
  // Without a mapping the pose is kept as found.
  const Pose pose = mapping != nullptr ? mapping->MapPose(found.pose) : found.pose;
  OccurrenceRecord occurrence = MakeOccurrence(model.handle, found.score, pose.position.x, pose.position.y);
  occurrence.angle = pose.angle;
  // The target's sums go into the occurrence itself, the model's into three arrays beside it. Each
  // array gets one entry per occurrence, which keeps their order that of the occurrences.
  if (result.keepSums) {
    occurrence.targetSum = found.sums.targetSum;
    occurrence.targetSumSq = found.sums.targetSumSq;
    occurrence.targetCrossSum = found.sums.crossSum;
    result.occurrenceModelSums.Append(found.sums.modelSum);
    result.occurrenceModelSumSqs.Append(found.sums.modelSumSq);
    result.occurrenceModelCounts.Append(found.sums.modelPixelCount);
  }
  result.occurrences.Append(occurrence);
  ++result.foundCount;
}

// Appends the occurrences in their order, as many as the result takes.
void GetOutputs(const OverscanResults& results, const ModelRecord& model, const RegionMapping* mapping,
                ResultRecord& result) {
  for (const OverscanOccurrence& found : results) {
    // Tested before appending, so a wanted number of 0 takes nothing and one of 3 stops at the
    // fourth occurrence. Only equality ends the loop early, so a negative number sets no limit.
    if (result.foundCount == result.numberWanted) break;
    AppendOccurrence(found, model, mapping, result);
  }
}

// The angle settings as requested, with the switch as K_ON or K_OFF. Nothing for a code that is none of them.
std::optional<double> GetFlags(const OverscanAngleSettings& angles, int64_t setting) {
  switch (setting) {
    case K_ANGLE_SWITCH:
      return angles.angleSearch ? K_ON : K_OFF;
    case K_ANGLE_INTERPOLATION:
      return static_cast<double>(angles.interpolationMode);
    case K_ANGLE_START:
      return angles.angle;
    case K_ANGLE_RANGE_ABOVE:
      return angles.deltaPos;
    case K_ANGLE_RANGE_BELOW:
      return angles.deltaNeg;
    case K_ANGLE_STEP:
      return angles.angleStep;
    case K_ANGLE_ACCURACY:
      return angles.angleAccuracy;
    default:
      return std::nullopt;
  }
}

// Nothing for a code that is none of an overscan model's angle settings.
std::optional<double> AngleSettingOf(const OverscanRecord& record, int64_t setting) {
  switch (setting) {
    case K_ANGLE_INTERPOLATION: {
      // A mode left at K_DEFAULT is told as bilinear, the mode it stands for. Setting bilinear on
      // such a model therefore counts as no change.
      const int64_t mode = record.requestedSettings.interpolationMode;
      return static_cast<double>(mode == K_DEFAULT ? K_INTERPOLATE_BILINEAR : mode);
    }
    // This percentage and the step fraction lie in the record itself, not among its angle
    // settings, so GetFlags cannot answer for them.
    case K_ANGLE_ACCURACY_SCORE:
      return record.stepPercentage;
    case K_ANGLE_STEP_FRACTION:
      return record.stepFactor;
    default:
      return GetFlags(record.requestedSettings, setting);
  }
}

// K_DEFAULT stands for what a new model has, except as the step fraction.
double AngleValueMeant(int64_t setting, double given) {
  const bool isCode = setting == K_ANGLE_SWITCH || setting == K_ANGLE_INTERPOLATION;
  // The switch and the interpolation mode are codes, so a fraction is dropped before any
  // comparison: 1.7 means 1. Saturating keeps a value beyond the integer range at its limit.
  const double value = isCode ? static_cast<double>(Truncate(given, Overflow::kSaturate)) : given;
  if (value != K_DEFAULT || setting == K_ANGLE_STEP_FRACTION) return value;
  // The default is read from a freshly built record, so it cannot drift from what a new model has.
  // A code that is no angle setting comes back with the value given; SetOverscanAngleParameters
  // then ignores it.
  return AngleSettingOf(OverscanRecord{}, setting).value_or(value);
}

// Expects a value that AngleValueMeant has resolved. The setters may refuse it and leave the
// record as it was; their statuses are not passed on.
void ApplyAngleSetting(OverscanModel& model, int64_t setting, double value) {
  switch (setting) {
    case K_ANGLE_SWITCH:
      model.SetAngleEnable(Truncate(value));
      break;
    case K_ANGLE_START:
      model.SetAngleValue(value);
      break;
    case K_ANGLE_RANGE_BELOW:
      model.SetAngleRangeA(value);
      break;
    case K_ANGLE_RANGE_ABOVE:
      model.SetAngleRangeB(value);
      break;
    case K_ANGLE_STEP:
      model.SetAngleParam2048(value);
      break;
    case K_ANGLE_ACCURACY:
      model.SetAngleParam4096(value);
      break;
    case K_ANGLE_INTERPOLATION:
      model.SetAngleParam32768(Truncate(value));
      break;
    case K_ANGLE_ACCURACY_SCORE:
      model.SetAngleParam1395(value);
      break;
    case K_ANGLE_STEP_FRACTION:
      model.SetStepFactor(value);
      break;
    default:
      break;
  }
}

// Holds the answers that are integers by nature. Nothing means only that the question is not one
// of these, and the caller goes on to RealAnswer.
std::optional<int64_t> WholeAnswer(const OverscanModel& model, int64_t question) {
  const OverscanRecord& record = model.Record();
  switch (question) {
    case K_INQUIRE_WIDTH:
      return model.GetSizes().width;
    case K_INQUIRE_HEIGHT:
      return model.GetSizes().height;
    case K_PARAM_SOURCE_X:
      return model.GetSizes().x;
    case K_PARAM_SOURCE_Y:
      return model.GetSizes().y;
    case K_INQUIRE_WINDOW_X:
      return model.GetRegion().x;
    case K_INQUIRE_WINDOW_Y:
      return model.GetRegion().y;
    case K_INQUIRE_WINDOW_WIDTH:
      return model.GetRegion().width;
    case K_INQUIRE_WINDOW_HEIGHT:
      return model.GetRegion().height;
    case K_INQUIRE_NUMBER:
      return model.GetState();
    case K_INQUIRE_WIDTH_WITH_MARGIN:
      return model.InquireBuffer(BufItem::kWidth);
    case K_INQUIRE_HEIGHT_WITH_MARGIN:
      return model.InquireBuffer(BufItem::kHeight);
    // These two are the levels as set in the record; the chosen ones further down are read from
    // the built sub-models.
    case K_PARAM_FIRST_LEVEL:
      return record.firstLevel;
    case K_PARAM_LAST_LEVEL:
      return record.lastLevel;
    case K_INQUIRE_CHOSEN_FIRST_LEVEL:
      return model.GetLevels().first;
    case K_INQUIRE_CHOSEN_LAST_LEVEL:
      return model.GetLevels().last;
    case K_INQUIRE_MODEL_TYPE:
      return model.GetType();
    default:
      return std::nullopt;
  }
}

std::optional<double> RealAnswer(const OverscanModel& model, int64_t question) {
  const OverscanRecord& record = model.Record();
  switch (question) {
    case K_INQUIRE_REFERENCE_X:
      return model.GetCenter().x;
    case K_INQUIRE_REFERENCE_Y:
      return model.GetCenter().y;
    case K_INQUIRE_SOURCE_REFERENCE_X:
      // The reference point is kept relative to the model, so the corner of the source area is
      // added: a model cut at x = 100 with its reference at 15.5 answers 115.5.
      return static_cast<double>(model.GetSizes().x) + model.GetCenter().x;
    case K_INQUIRE_SOURCE_REFERENCE_Y:
      return static_cast<double>(model.GetSizes().y) + model.GetCenter().y;
    case K_INQUIRE_ACCEPTANCE:
      return model.GetPair().acceptance;
    case K_INQUIRE_CERTAINTY:
      return model.GetPair().certainty;
    // The step in effect, which may come from the pattern. K_ANGLE_STEP reaches the default case
    // instead and gives the step as requested.
    case K_INQUIRE_ANGLE_STEP_USED:
      return model.GetAngleStep();
    case K_INQUIRE_ANGLE_ACCURACY_USED:
      return model.GetAngleParam1395();
    default:
      return AngleSettingOf(record, question);
  }
}

}  // namespace

OverscanModel& AttachOverscanModel(PatObject& object) {
  // The deleter is handed over with the pointer, so the deletion is compiled here, where the type
  // is complete. A model the object already had is replaced, and references to it must not be used
  // afterwards.
  object.overscan = OverscanModelPtr(new OverscanModel, [](OverscanModel* model) { delete model; });
  return *object.overscan;
}

Status CreateOverscanModel(PatObject& object, KovId image, const PixelRect& area) {
  const OverscanStatus status = AttachOverscanModel(object).CreateFromImage(kDefaultSystem, image, area);
  if (!Failed(status)) return Status::kOk;
  // Dropping the half-made model leaves a null pointer, which the setters and
  // IsOverscanAngleSearchOn take as having none.
  DestroyOverscanModel(object);
  return status == OverscanStatus::kTooCloseToBorder ? Status::kInvalidParameter : Status::kEmptySize;
}

Status CreateOverscanModelFromBuffer(PatObject& object, KovId image, const PixelRect& area) {
  if (!Failed(AttachOverscanModel(object).InitFromBuffer(kDefaultSystem, image, area))) return Status::kOk;
  DestroyOverscanModel(object);
  return Status::kNoMemory;
}

void OverscanSetAcceptance(PatObject& object, double score) {
  if (object.overscan) object.overscan->SetAcceptance(score);
}

void OverscanSetCertainty(PatObject& object, double score) {
  if (object.overscan) object.overscan->SetCertainty(score);
}

void OverscanSetNumber(PatObject& object, int64_t number) {
  if (object.overscan) object.overscan->SetNumber(number);
}

void OverscanSetCenter(PatObject& object, Point2D reference) {
  if (object.overscan) object.overscan->SetCenter(reference);
}

void OverscanSetPosition(PatObject& object, const PixelRect& window) {
  if (object.overscan) object.overscan->SetRegion(window);
}

void OverscanSetSearchParameter(PatObject& object, int64_t parameter, double value) {
  // Callers say K_DEFAULT, whereas the model expects kNotSet for a default, so the one is turned
  // into the other here.
  if (object.overscan) object.overscan->SetSearchParameter(parameter, value == K_DEFAULT ? kNotSet : value);
}

void SetOverscanAngleParameters(PatObject& object, int64_t setting, double value) {
  const std::optional<double> present = AngleSettingOf(object.overscan->Record(), setting);
  const double meant = AngleValueMeant(setting, value);
  // Returning here keeps the sub-models usable when an unknown code or the value already in force
  // is given. The comparison uses the resolved value, so K_DEFAULT on an untouched setting changes
  // nothing either.
  if (!present || meant == *present) return;
  ApplyAngleSetting(*object.overscan, setting, meant);
  InvalidateEngineModel(object);
}

OverscanStatus PreprocessOverscanModel(PatObject& object) {
  const OverscanStatus status = object.overscan->Prepare();
  if (Failed(status)) {
    InvalidateEngineModel(object);
    // Errors that the host calls left behind are cleared first, so that the one reported below is
    // the status of Prepare.
    HostClearError();
    ReportEngineError(static_cast<Status>(status));
  }
  return status;
}

void FindWithOverscanModel(KovId image, const PatObject& object, PatObject& result, const FindOptions& options) {
  const ModelRecord& model = object.Model();
  // Both are checked because the object's flag and the model's sub-models are kept apart. The test
  // comes before the result is emptied, so a refused find leaves the earlier occurrences in place.
  if (model.preprocessed == 0 || !object.overscan->IsPrepared()) {
    return HostReportError(ErrorCode::kOperation, L"Model is not preprocessed.");
  }
  EmptyResult(result);
  ResultRecord& record = result.Result();
  GetOutputs(FindOccurrences(image, *object.overscan, options, record), model, options.resultMapping, record);
  result.angleMarker = K_ON;
  FillResultRecords(object, result);
}

bool IsOverscanQuestion(int64_t question) {
  // Lists the exceptions: whatever is not here goes to the overscan model, even a code that nobody
  // knows. K_INQUIRE_SYSTEM is listed, so the object answers it although the model could.
  constexpr auto kOfTheObject = std::to_array<int64_t>(
      {K_INQUIRE_SPEED, K_INQUIRE_ACCURACY, K_INQUIRE_PREPROCESSED, K_PARAM_LEVEL_STEP, K_PARAM_PRUNING,
       K_PARAM_MARGIN_X, K_PARAM_MARGIN_Y, K_PARAM_INTERMEDIATE_SCORE, K_PARAM_EXTRA_PEAKS, K_PARAM_PEAK_LIMIT,
       kUnusedParameter, K_INQUIRE_SYSTEM, K_PARAM_ANALYSIS_THRESHOLD, K_INQUIRE_COARSEST_LEVEL});
  return std::ranges::find(kOfTheObject, question) == kOfTheObject.end();
}

double InquireOverscanParameter(const PatObject& object, int64_t question) {
  const OverscanModel& model = *object.overscan;
  if (const std::optional<int64_t> whole = WholeAnswer(model, question)) return static_cast<double>(*whole);
  if (const std::optional<double> real = RealAnswer(model, question)) return *real;
  const double value = model.InquireValue(question);
  // The model marks an unknown code with a value of its own, since 0 can be a real setting;
  // callers get 0 for both.
  return value == OverscanModel::kUnknownValue ? 0 : value;
}

}  // namespace kov::pat
