// The setters. Each carries its value to every place that keeps it: the engine record, and the model's children
// or its overscan model.

#include <algorithm>
#include <cmath>
#include <limits>

#include "api/argument_checks.h"
#include "api/dispatch_table.h"
#include "api/frame/invoke.h"
#include "engine/objects/child_models.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/pat_object.h"
#include "engine/objects/record_settings.h"
#include "engine/objects/rotated_model.h"
#include "engine/objects/usable_image.h"
#include "engine/overscan/overscan_adapter.h"

namespace kov::pat {
namespace {

Refusal CheckIsNumber(double value) { return Require(!std::isnan(value), kInvalidValueText); }

Refusal CheckGrade(int64_t grade, const wchar_t* message) {
  constexpr int64_t kHighestGrade = 4;
  return Require(grade >= 0 && grade <= kHighestGrade, message).Overriding();
}

// The records write "no limit" as 0.
int64_t ZeroIfUnlimited(int64_t value) { return value == K_EVERY || value == K_DEFAULT ? 0 : value; }

struct SetAcceptanceCore {
  static constexpr Operation kOperation{L"KpatSetAcceptance", 0x40008C13, KpatSetAcceptanceUnpack};
  using Params = ParamList<ModelInOut, Double>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheckSafety;

  static Refusal CheckSafety(KovId, double score) { return CheckIsNumber(score); }
  static void Run(KovId id, double score) {
    PatObject& model = PatObjectOf(id);
    OverscanSetAcceptance(model, score);
    model.parameters.StoreAcceptance(score);  // the angle search hands it to the children itself
    SetModelAcceptance(model.Model(), score);
  }
};

struct SetCertaintyCore {
  static constexpr Operation kOperation{L"KpatSetCertainty", 0x40008C17, KpatSetCertaintyUnpack};
  using Params = ParamList<ModelInOut, Double>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheckSafety;

  static Refusal CheckSafety(KovId, double score) { return CheckIsNumber(score); }
  static void Run(KovId id, double score) {
    PatObject& model = PatObjectOf(id);
    OverscanSetCertainty(model, score);
    PropagateCertainty(model, score);
    SetModelCertainty(model.Model(), score);
  }
};

struct SetAccuracyCore {
  static constexpr Operation kOperation{L"KpatSetAccuracy", 0x40008C14, KpatSetAccuracyUnpack};
  using Params = ParamList<ModelInOut, Int32>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck;

  static Refusal Check(KovId, int64_t accuracy) {
    return CheckGrade(accuracy, L"Accuracy value not in supported list.");
  }
  static void Run(KovId id, int64_t accuracy) {
    PatObject& model = PatObjectOf(id);
    OverscanSetAccuracy(model, accuracy);
    PropagateAccuracy(model, accuracy);
    SetModelAccuracy(model.Model(), accuracy);
  }
};

struct SetSpeedCore {
  static constexpr Operation kOperation{L"KpatSetSpeed", 0x40008C1C, KpatSetSpeedUnpack};
  using Params = ParamList<ModelInOut, Int32>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck;

  static Refusal Check(KovId, int64_t speed) { return CheckGrade(speed, L"Speed factor value not in supported list."); }
  static void Run(KovId id, int64_t speed) {
    PatObject& model = PatObjectOf(id);
    OverscanSetSpeed(model, speed);
    PropagateSpeed(model, speed);
    SetModelSpeed(model.Model(), speed);
  }
};

struct SetNumberCore {
  static constexpr Operation kOperation{L"KpatSetNumber", 0x40008C19, KpatSetNumberUnpack};
  using Params = ParamList<ModelInOut, Int64>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheckSafety;

  static Refusal CheckSafety(KovId, int64_t number) {
    return Require(number >= 0, L"Number of occurrences must be > 0.").Overriding();
  }
  static void Run(KovId id, int64_t wanted) {
    PatObject& model = PatObjectOf(id);
    const auto number = static_cast<int16_t>(std::min<int64_t>(ZeroIfUnlimited(wanted), INT16_MAX));
    OverscanSetNumber(model, number);
    PropagateNumber(model, number);
    SetModelNumber(model.Model(), number);
  }
};

struct SetCenterCore {
  static constexpr Operation kOperation{L"KpatSetCenter", 0x40008C16, KpatSetCenterUnpack};
  using Params = ParamList<ModelInOut, Double, Double>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheckSafety;

  static Refusal CheckSafety(KovId, double x, double y) {
    constexpr double kLimit = std::numeric_limits<float>::max();
    return Require(std::abs(x) <= kLimit && std::abs(y) <= kLimit, kInvalidValueText);
  }
  static void Run(KovId id, double x, double y) {
    PatObject& model = PatObjectOf(id);
    PatRecord& drawn = model.records[0];
    const Point2D centre = CentreOf({drawn.sizeX, drawn.sizeY});
    const Point2D reference{x == K_DEFAULT ? centre.x : x, y == K_DEFAULT ? centre.y : y};
    OverscanSetCenter(model, reference);
    SetModelCenter(model.Model(), reference);
    PropagateCenter(model);
    if (x != K_KEEP) drawn.referenceX = reference.x;
    if (y != K_KEEP) drawn.referenceY = reference.y;
  }
};

struct SetPositionCore {
  static constexpr Operation kOperation{L"KpatSetPosition", 0x40008C1A, KpatSetPositionUnpack};
  using Params = ParamList<ModelInOut, Int64, Int64, Int64, Int64>;
  static constexpr OptionalMember kOptional = OptionalMember::kNone;

  static void Run(KovId id, int64_t x, int64_t y, int64_t width, int64_t height) {
    PatObject& model = PatObjectOf(id);
    const PixelRect window{ZeroIfUnlimited(x), ZeroIfUnlimited(y), ZeroIfUnlimited(width), ZeroIfUnlimited(height)};
    OverscanSetPosition(model, window);
    PropagatePosition(model, window);
    SetModelPosition(model.Model(), window);
  }
};

struct SetDontCareCore {
  static constexpr Operation kOperation{L"KpatSetDontCare", 0x40008C18, KpatSetDontCareUnpack};
  using Params = ParamList<ModelInOut, ImageIn, Int64, Int64, Int64>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck | OptionalMember::kCheckSafety;

  static Refusal Check(KovId, KovId mask, int64_t, int64_t, int64_t) { return CheckMono8(mask); }
  static Refusal CheckSafety(KovId id, KovId mask, int64_t x, int64_t y, int64_t) {
    const ModelRecord& record = PatObjectOf(id).Model();
    return CheckInsideImage(mask, {x, y, record.sizeX, record.sizeY});
  }
  static void Run(KovId id, KovId mask, int64_t x, int64_t y, int64_t value) {
    PatObject& model = PatObjectOf(id);
    const HostBufferHolder pixels = GetUsableImage(mask);
    if (!pixels) return ReportNoWorkBuffer();
    ReportEngineError(SetModelDontCare(model.Model(), pixels.Id(), {x, y}, value));
    PropagateDontCare(model);
  }
};

struct SetSearchParameterCore {
  static constexpr Operation kOperation{L"KpatSetSearchParameter", 0x40008C1B, KpatSetSearchParameterUnpack};
  using Params = ParamList<IdParam<ObjectType::kModelOrResult, Direction::kInOut>, Int32, Double>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheckSafety;

  static Refusal CheckSafety(KovId, int64_t, double value) { return CheckIsNumber(value); }
  static void Run(KovId id, int64_t code, double given) {
    PatObject& object = PatObjectOf(id);
    const int64_t parameter = code == K_EVERY ? K_PARAM_RESET : code;
    const double value = MeansDefault(parameter, given) ? kNotSet : Stored(parameter, given);
    if (IsResult(id)) return ReportEngineError(SetResultParameter(object.Result(), parameter, value));
    // A refused value must reach neither the overscan model nor the children.
    if (!IsAcceptedSearchParameter(parameter, value)) return ReportEngineError(Status::kInvalidParameter);
    OverscanSetSearchParameter(object, parameter, value);
    PropagateSearchParameter(object, parameter, value);
    ReportEngineError(SetModelSearchParameter(object.Model(), parameter, value));
  }

  // However far below 0, an analysis threshold demands no score and a score sign grades the sign, as kpat.h says:
  // neither becomes the value that stands for the default.
  static double Stored(int64_t parameter, double value) {
    const bool keepsBelowZero = parameter == K_PARAM_ANALYSIS_THRESHOLD || parameter == K_PARAM_SCORE_SIGN;
    return keepsBelowZero ? std::max(value, static_cast<double>(kNotSet + 1)) : value;
  }

  static bool MeansDefault(int64_t parameter, double value) {
    // A second word for the default, except where it is an everyday coordinate.
    constexpr double kLeftToLibrary = 1409;
    const bool isCoordinate = parameter == K_PARAM_SOURCE_X || parameter == K_PARAM_SOURCE_Y;
    return value == K_DEFAULT || (value == kLeftToLibrary && !isCoordinate);
  }
};

}  // namespace

Operations SettingOperations() {
  return {SetAcceptanceCore::kOperation, SetCertaintyCore::kOperation, SetAccuracyCore::kOperation,
          SetSpeedCore::kOperation,      SetNumberCore::kOperation,    SetCenterCore::kOperation,
          SetPositionCore::kOperation,   SetDontCareCore::kOperation,  SetSearchParameterCore::kOperation};
}

}  // namespace kov::pat

using namespace kov::pat;

void KpatSetAcceptance(KovId model, double score) { Invoke<SetAcceptanceCore>(model, score); }
int64_t KpatSetAcceptanceUnpack(KpatCallRecord* record) { return Unpack<SetAcceptanceCore>(record); }

void KpatSetCertainty(KovId model, double score) { Invoke<SetCertaintyCore>(model, score); }
int64_t KpatSetCertaintyUnpack(KpatCallRecord* record) { return Unpack<SetCertaintyCore>(record); }

void KpatSetAccuracy(KovId model, int64_t accuracy) { Invoke<SetAccuracyCore>(model, accuracy); }
int64_t KpatSetAccuracyUnpack(KpatCallRecord* record) { return Unpack<SetAccuracyCore>(record); }

void KpatSetSpeed(KovId model, int64_t speed) { Invoke<SetSpeedCore>(model, speed); }
int64_t KpatSetSpeedUnpack(KpatCallRecord* record) { return Unpack<SetSpeedCore>(record); }

void KpatSetNumber(KovId model, int64_t number) { Invoke<SetNumberCore>(model, number); }
int64_t KpatSetNumberUnpack(KpatCallRecord* record) { return Unpack<SetNumberCore>(record); }

void KpatSetCenter(KovId model, double x, double y) { Invoke<SetCenterCore>(model, x, y); }
int64_t KpatSetCenterUnpack(KpatCallRecord* record) { return Unpack<SetCenterCore>(record); }

void KpatSetPosition(KovId model, int64_t x, int64_t y, int64_t width, int64_t height) {
  Invoke<SetPositionCore>(model, x, y, width, height);
}
int64_t KpatSetPositionUnpack(KpatCallRecord* record) { return Unpack<SetPositionCore>(record); }

void KpatSetDontCare(KovId model, KovId mask, int64_t x, int64_t y, int64_t value) {
  Invoke<SetDontCareCore>(model, mask, x, y, value);
}
int64_t KpatSetDontCareUnpack(KpatCallRecord* record) { return Unpack<SetDontCareCore>(record); }

void KpatSetSearchParameter(KovId object, int64_t parameter, double value) {
  Invoke<SetSearchParameterCore>(object, parameter, value);
}
int64_t KpatSetSearchParameterUnpack(KpatCallRecord* record) { return Unpack<SetSearchParameterCore>(record); }
