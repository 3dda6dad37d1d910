/*
 * Puts fuzzer input to the pattern library: each action draws its arguments from an Application
 * and makes one call or a few. Actions share nothing but that Application, which hands out ids
 * through Id and ModelOrResult and takes new ones through Keep, so a model that one action
 * allocates can be set up, preprocessed and searched for by later ones. They run in whatever order
 * the input spells, so an action must cope with ids that are null, dead or of another kind. The
 * driver gets the table from PatternActions, picks entries and checks the error state after each.
 * Checks on what a call gave stand in the action itself, through Demand.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "fuzz/calls/application.h"
#include "host/host_api.h"

namespace kov::test {
namespace {

// ---- Teaching ----

int64_t ModelType(Application& app) { return app.Code({K_MODEL_CLASSIC, K_MODEL_OVERSCAN}); }

int64_t Interpolation(Application& app) {
  return app.Code({K_INTERPOLATE_BILINEAR, K_INTERPOLATE_NEAREST, K_INTERPOLATE_BICUBIC, K_DEFAULT});
}

// The id is an argument, so the allocation has finished when this body starts, and KovErrorCode
// still speaks of it as long as no other library call comes first. A refused allocation passes the
// check if it left an error, and its null id goes to Keep like any other.
void KeepNew(Application& app, Kind kind, KovId id) {
  Demand(id != K_NULL || KovErrorCode() != K_ERROR_NONE, "an allocation gives an object or an error");
  app.Keep(kind, id);
}

void AllocModel(Application& app) {
  // Somewhere for the call to write the id a second time. It is not read: the returned id is the
  // one kept, so nothing changes when OrNull withholds the address.
  KovId copy = K_NULL;
  KeepNew(app, Kind::kModel,
          KpatAllocModel(app.System(), app.Id(Kind::kImage), app.Integer(0, 40), app.Integer(0, 30), app.Integer(1, 72),
                         app.Integer(1, 66), ModelType(app), app.OrNull(&copy)));
}

void AllocAutoModel(Application& app) {
  constexpr int64_t kMostModels = 4095;
  const int64_t several = app.Rarely() ? K_PICK_SEVERAL + app.Between(0, 5) : 0;
  const int64_t mode = app.Code({K_DEFAULT, K_PICK_REDUCED, K_PICK_FULL_SIZE, K_PICK_REDUCED | K_PICK_TRACE}) | several;
  // The room follows the finished mode rather than the count drawn above, because Code can give a
  // wild mode that sets the same bits. The low 12 bits are the count, so at most 4095 ids are
  // needed; a count of 0 still gets one entry.
  std::vector<KovId> models((mode & K_PICK_SEVERAL) != 0 ? std::max<int64_t>(mode & kMostModels, 1) : 1);
  const auto radius = [&] { return app.Code({K_DEFAULT, 0, 3, 10, 40}); };

  // The working folder belongs to the whole process, so it is put back straight after the call;
  // otherwise later relative paths would resolve in the application's folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(app.Folder());  // for the trace file
  KeepNew(app, Kind::kModel,
          KpatAllocAutoModel(app.System(), app.Id(Kind::kImage), app.Integer(8, 64), app.Integer(8, 64), radius(),
                             radius(), ModelType(app), mode, app.OrNull(models.data())));
  std::filesystem::current_path(previous);
  // Starts at 1 because KeepNew has taken the returned id for the first entry. Entries that the
  // call did not write still hold their initial zero.
  for (size_t i = 1; i < models.size(); ++i) app.Keep(Kind::kModel, models[i]);
}

void AllocRotatedModel(Application& app) {
  constexpr int64_t kLargestSource = 128;  // each turn makes a model larger
  const KovId source = app.Id(app.Pick({Kind::kModel, Kind::kImage}));
  // Only models are limited, since a turned model can be turned again by a later action and grow
  // each time. The limit is on width plus height: 64 by 64 gives 128 and is turned, 70 by 60 gives
  // 130 and is skipped. The type is tested first, so other ids go on to the library, which has to
  // refuse the bad ones.
  if (TypeOfObject(source) == ObjectType::kModel &&
      KpatInquire(source, K_INQUIRE_WIDTH, nullptr) + KpatInquire(source, K_INQUIRE_HEIGHT, nullptr) > kLargestSource) {
    return;
  }
  KovId copy = K_NULL;
  KeepNew(app, Kind::kModel,
          KpatAllocRotatedModel(app.System(), source, app.Real(-360, 360),
                                Interpolation(app) | app.Pick({0, K_SIZE_ANY_ANGLE}), app.Code({K_MODEL_CLASSIC}),
                                app.OrNull(&copy)));
}

// Thousands of turned copies are a fair request, but take longer than a fuzzer can tell from a hang.
void LimitAngleSteps(KovId model) {
  constexpr double kMostStepsEachWay = 8;
  const auto ask = [&](int64_t setting) {
    // Stays 0 if the call writes nothing. For a refused id the step and both ranges then read 0,
    // the widest range is 0 too, and nothing is set.
    double value = 0;
    KpatInquire(model, setting, &value);
    return value;
  };
  const double step = ask(K_ANGLE_STEP);
  // A step that is not a plain number of degrees is counted as 2, which allows 16 degrees each
  // way. A step of 0.5 allows 4, so a range of 180 is cut to 4; a step of 12 allows 96.
  const double widest = kMostStepsEachWay * (step == K_STEP_FROM_PATTERN || step == K_DEFAULT ? 2 : step);
  for (const int64_t range : {K_ANGLE_RANGE_BELOW, K_ANGLE_RANGE_ABOVE}) {
    if (ask(range) > widest) KpatSetAngle(model, range, widest);
  }
}

void Preprocess(Application& app) {
  KpatPreprocModel(app.Rarely() ? app.Id(Kind::kImage) : K_NULL, app.Id(Kind::kModel), app.Code({K_DEFAULT}));
}

void CopyModel(Application& app) {
  const int64_t what = app.Code({K_DEFAULT, K_COPY_LEVEL, K_COPY_WITH_MARGIN, K_COPY_MASK, K_COPY_MASK | K_COPY_LEVEL,
                                 K_COPY_MASK | K_COPY_CLEAR_REST});
  KpatCopy(app.Id(Kind::kModel), app.Id(Kind::kImage), what | app.Pick({0, 1, 2, 7, 255}));
}

void Free(Application& app) {
  const KovId id = app.ModelOrResult();
  // The first call may itself be refused, when the id is already dead or null. The second has to
  // be refused in either case, so the check needs no knowledge of what the id was.
  KpatFree(id);
  KpatFree(id);
  Demand(KovErrorCode() != K_ERROR_NONE, "a dead id is refused");
}

// ---- Settings ----

void SetAcceptance(Application& app) { KpatSetAcceptance(app.Id(Kind::kModel), app.Real(0, 100)); }
void SetCertainty(Application& app) { KpatSetCertainty(app.Id(Kind::kModel), app.Real(0, 100)); }
void SetNumber(Application& app) { KpatSetNumber(app.Id(Kind::kModel), app.Code({1, 2, 5, K_EVERY})); }
void SetAccuracy(Application& app) { KpatSetAccuracy(app.Id(Kind::kModel), app.Integer(0, 4)); }
void SetSpeed(Application& app) { KpatSetSpeed(app.Id(Kind::kModel), app.Integer(0, 4)); }
// Models are mostly 1 to 72 wide and 1 to 66 high, so this range gives centres inside a model as
// well as outside it.
void SetCenter(Application& app) { KpatSetCenter(app.Id(Kind::kModel), app.Real(-20, 40), app.Real(-20, 40)); }

void SetPosition(Application& app) {
  KpatSetPosition(app.Id(Kind::kModel), app.Integer(-20, 90), app.Integer(-20, 70), app.Integer(0, 100),
                  app.Integer(0, 100));
}

// The value is mostly one that the mask holds.
void SetDontCare(Application& app) {
  const KovId mask = app.Id(Kind::kImage);
  // The mask is drawn before the other arguments because this value comes from its first pixel.
  // Only a live image has pixels to read, so the type test must come before the address is
  // followed; any other id gives 0 and still goes to the library.
  const int64_t held = TypeOfObject(mask) == ObjectType::kImage ? *ImageAddress(mask) : 0;
  KpatSetDontCare(app.Id(Kind::kModel), mask, app.Code({0, 1, 20}), app.Code({0, 1, 20}),
                  app.Code({held, 0, 128, 255}));
}

int64_t AngleSetting(Application& app) {
  return app.Code({K_ANGLE_SWITCH, K_ANGLE_START, K_ANGLE_RANGE_BELOW, K_ANGLE_RANGE_ABOVE, K_ANGLE_STEP,
                   K_ANGLE_ACCURACY, K_ANGLE_REFINE_WINDOW, K_ANGLE_TRACE, K_ANGLE_INTERPOLATION,
                   K_ANGLE_ACCURACY_SCORE, K_ANGLE_STEP_FRACTION});
}

void SetAngle(Application& app) {
  const KovId model = app.Id(Kind::kModel);
  // Setting and value are drawn independently, so a switch may be given an angle and an angle may
  // be given a code.
  KpatSetAngle(model, AngleSetting(app),
               app.Real({K_ON, K_OFF, K_DEFAULT, K_STEP_FROM_PATTERN, K_INTERPOLATE_BILINEAR, K_INTERPOLATE_BICUBIC, 0,
                         0.1, 0.5, 1, 3, 12, 45, 90, 180, 355, -20}));
  // Needed after every setting, not just after a range: a finer step makes a range that was
  // acceptable before too wide.
  LimitAngleSteps(model);
}

int64_t SearchParameter(Application& app) {
  // Takes the codes between these two as one unbroken run, and needs the first to be no greater
  // than the last, as Between does.
  if (!app.Rarely()) return app.Integer(K_PARAM_FIRST_LEVEL, K_PARAM_MODEL_ANGLE);
  return app.Code({K_PARAM_RESET, K_PARAM_SOURCE_X, K_PARAM_SOURCE_Y, K_PARAM_ANALYSIS_THRESHOLD, K_PARAM_NUMBER_MODE,
                   K_PARAM_OUTPUT_UNITS, K_PARAM_FORGET_TARGET});
}

void SetSearchParameter(Application& app) {
  KpatSetSearchParameter(app.ModelOrResult(), SearchParameter(app),
                         app.Real({K_ON, K_OFF, K_DEFAULT, K_EVERY, K_LEVEL_FROM_ANALYSIS, K_BORDER_OVERHANG,
                                   K_UNITS_PIXEL, K_UNITS_WORLD, 0, 1, 2, 3, 5, 30, 100}));
}

void Inquire(Application& app) {
  // All four candidates are drawn before one is picked, so each question uses up the bytes of all
  // of them.
  const int64_t question = app.Pick({app.Integer(0, 60), AngleSetting(app), SearchParameter(app),
                                     app.Code({K_INQUIRE_MODEL_TYPE, K_INQUIRE_SYSTEM, K_INQUIRE_ANGLE_STEP_USED,
                                               K_INQUIRE_ANGLE_ACCURACY_USED, K_INQUIRE_COARSEST_LEVEL})});
  const int64_t typed = question | app.Pick<int64_t>({0, K_AS_DOUBLE, K_AS_INT32, K_AS_INT64, K_AS_ID});
  const bool isPlain = question >= 0 && question <= INT32_MAX;
  // Four bytes are enough only for a plain question asked as K_AS_INT32. A wild question can
  // already carry other type bits: -1 stays -1 after the OR and so passes the comparison, but it
  // is not plain and gets eight bytes.
  std::vector<uint8_t> answer(isPlain && typed == (question | K_AS_INT32) ? sizeof(int32_t) : sizeof(int64_t));
  KpatInquire(app.ModelOrResult(), typed, app.OrNull(answer.data()));
}

// ---- Finding and reading ----

void AllocResult(Application& app) {
  const auto alloc = app.Pick({KpatAllocResult, KpatAllocResultNoCaching});
  KovId copy = K_NULL;
  KeepNew(app, Kind::kResult, alloc(app.System(), app.Code({1, 3, 200, K_DEFAULT}), app.OrNull(&copy)));
}

std::vector<double> RoomForValues(KovId result) {
  // At least one element, even when the result is empty or refused, so that there is an address to
  // pass and a type that gives a single value has room.
  return std::vector<double>(std::max<int64_t>(KpatGetNumber(result, nullptr), 1));
}

void CheckOccurrences(KovId result) {
  if (KpatGetNumber(result, nullptr) < 1) return;
  std::vector<double> values = RoomForValues(result);
  // The score must stay last: the vector is reused for each type, and the range check after the
  // loop reads what the last pass left. Finiteness is checked first because a NaN would make the
  // least and greatest meaningless.
  for (const int64_t type : {K_RESULT_X, K_RESULT_Y, K_RESULT_ANGLE, K_RESULT_SCORE}) {
    KpatGetResultOutputUnits(result, type, K_UNITS_PIXEL, values.data());
    Demand(std::ranges::all_of(values, [](double value) { return std::isfinite(value); }), "values are finite");
  }
  Demand(std::ranges::min(values) >= 0 && std::ranges::max(values) <= 100.1, "scores are percentages");
}

KovId MostlyPreprocessedModel(Application& app) {
  const KovId model = app.Id(Kind::kModel);
  // About one model in sixteen skips this step, so that searches also meet models that were not
  // preprocessed.
  if (!app.Rarely() && KpatInquire(model, K_INQUIRE_PREPROCESSED, nullptr) == 0)
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return model;
}

void FindModel(Application& app) {
  const KovId result = app.Id(Kind::kResult);
  KpatFindModel(app.Id(Kind::kImage), MostlyPreprocessedModel(app), result);
  // Runs whether or not the find succeeded, so whatever a failed find leaves in the result must
  // pass the same checks.
  CheckOccurrences(result);
}

void FindMultipleModel(Application& app) {
  const int64_t count = app.Pick<int64_t>({2, 3, 1, 0, -1, INT64_MIN});
  const int64_t mode = app.Code({K_FIND_SEPARATE, K_FIND_POOLED, K_DEFAULT});
  std::vector<KovId> models(std::max<int64_t>(count, 0));
  // Pooled finds share one result; any other mode gets one for each model. A count of 3 makes 3
  // results, or 1 if pooled. A count of -1 makes no models, yet the call still receives -1 itself.
  // The same id may be drawn more than once in either list.
  std::vector<KovId> results(mode == K_FIND_POOLED ? 1 : models.size());
  for (KovId& model : models) model = MostlyPreprocessedModel(app);
  for (KovId& result : results) result = app.Id(Kind::kResult);
  KpatFindMultipleModel(app.Id(Kind::kImage), app.OrNull(models.data()), app.OrNull(results.data()), count, mode);
  for (const KovId result : results) CheckOccurrences(result);
}

void FindOrientation(Application& app) {
  KpatFindOrientation(app.Id(Kind::kImage), app.Id(Kind::kModel), app.Id(Kind::kResult), app.WildInteger());
}

void GetResult(Application& app) {
  const KovId result = app.Id(Kind::kResult);
  std::vector<double> values = RoomForValues(result);
  const int64_t type = app.Code({K_RESULT_X,
                                 K_RESULT_Y,
                                 K_RESULT_SCORE,
                                 K_RESULT_ANGLE,
                                 K_RESULT_MODEL_INDEX,
                                 K_RESULT_SPARE,
                                 K_RESULT_TARGET_SUM,
                                 K_RESULT_TARGET_SUM_SQUARES,
                                 K_RESULT_CROSS_SUM,
                                 K_RESULT_MODEL_SUM,
                                 K_RESULT_MODEL_SUM_SQUARES,
                                 K_RESULT_MODEL_PIXELS,
                                 K_RESULT_COUNT,
                                 K_RESULT_RUNNER_UP_SCORE,
                                 K_RESULT_RUNNER_UP_LEVEL,
                                 K_RESULT_RUNNER_UP_X,
                                 K_RESULT_RUNNER_UP_Y,
                                 K_RESULT_FIRST_LEVEL,
                                 K_RESULT_LAST_LEVEL,
                                 K_RESULT_IN_WINDOW});
  KpatGetResult(result, type, app.OrNull(values.data()));
  // Asks for the same type as the call above, so the same room serves both.
  KpatGetResultOutputUnits(result, type, app.Code({K_UNITS_AS_SET, K_UNITS_PIXEL, K_UNITS_WORLD, K_UNITS_AUTOMATIC}),
                           app.OrNull(values.data()));
}

void Draw(Application& app) {
  KpatDraw(app.Pick<KovId>({K_DEFAULT, app.Id(Kind::kContext)}), app.ModelOrResult(),
           app.Id(app.Pick({Kind::kImage, Kind::kList})),
           app.Code({K_DRAW_OUTLINE | K_DRAW_CROSS, K_DRAW_IMAGE, K_DRAW_DONT_CARE}), app.Code({K_DEFAULT, 0, 1}),
           app.Code({K_DEFAULT, K_ORIGINAL}));
}

// ---- Model files ----

std::wstring Wide(const std::filesystem::path& path) { return {path.native().begin(), path.native().end()}; }

void Save(Application& app) {
  // The temporary string from Wide lives until the whole expression ends, so its characters
  // outlast the call.
  if (app.Rarely()) return KpatSaveW(app.OrNull(Wide(app.FileName()).c_str()), app.Id(Kind::kModel));
  KpatSaveA(app.OrNull(app.FileName().c_str()), app.Id(Kind::kModel));
}

void Restore(Application& app) {
  KovId copy = K_NULL;
  app.Keep(Kind::kModel, app.Rarely()
                             ? KpatRestoreW(app.System(), app.OrNull(Wide(app.FileName()).c_str()), app.OrNull(&copy))
                             : KpatRestoreA(app.System(), app.OrNull(app.FileName().c_str()), app.OrNull(&copy)));
}

// A block of memory has no stated size, so it must fit the model to be saved or hold a whole one to be read.
void* BlockFor(Application& app, int64_t operation, KovId model) {
  if (operation == K_STREAM_SAVE) {
    // Stays 0 if the size inquiry is refused, which leaves an empty block for the save that
    // follows.
    int64_t size = 0;
    KpatStreamA(nullptr, K_HOST_SYSTEM, K_INQUIRE_SIZE_BYTE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &model, &size);
    // Kept in the application rather than here, because a restore in a later action reads what
    // this save wrote. Each new save replaces the block.
    app.savedModel = std::vector<uint8_t>(size);
  }
  return operation == K_INQUIRE_SIZE_BYTE ? nullptr : app.savedModel.data();
}

void Stream(Application& app) {
  const auto stray = [&] { return app.Pick<int64_t>({0, -1, K_DEFAULT, INT64_MAX}); };
  const int64_t operation =
      app.Rarely() ? stray() : app.Pick({K_STREAM_SAVE, K_STREAM_RESTORE, K_STREAM_REPLACE, K_INQUIRE_SIZE_BYTE});
  const int64_t kind = app.Rarely() ? stray() : app.Pick({K_STREAM_MEMORY, K_STREAM_FILE});
  const KovId given = app.Id(Kind::kModel);
  std::string name = app.FileName();
  // Stray kinds get the memory block too; only K_STREAM_FILE gets the name. The name is a local
  // string because the target is not const and must last through the call.
  void* target = kind == K_STREAM_FILE ? name.data() : BlockFor(app, operation, given);

  KovId model = given;
  int64_t size = 0;
  KpatStreamA(app.OrNull(target), app.System(), operation, kind, app.Real({K_DEFAULT, 8, 10.1}), app.Code({K_DEFAULT}),
              app.OrNull(&model), app.OrNull(&size));
  // The call may write another id over the given one. An unchanged id came from the application,
  // so keeping it again would list it twice.
  if (model != given) app.Keep(Kind::kModel, model);
}

void InquireTwins(Application& app) {
  const KpatTwin* twins = nullptr;
  const wchar_t* const* names = nullptr;
  int64_t count = 0;
  KpatUnpackInquire(app.OrNull(&twins), app.OrNull(&names), app.OrNull(&count));
}

// The finds are listed several times, because they show what the other calls have done.
constexpr Action kActions[] = {FindModel,   FindModel,      FindModel,         FindModel,
                               FindModel,   FindModel,      FindMultipleModel, FindMultipleModel,
                               AllocModel,  AllocAutoModel, AllocRotatedModel, Preprocess,
                               CopyModel,   Free,           SetAcceptance,     SetCertainty,
                               SetNumber,   SetAccuracy,    SetSpeed,          SetCenter,
                               SetPosition, SetDontCare,    SetAngle,          SetSearchParameter,
                               Inquire,     AllocResult,    FindOrientation,   GetResult,
                               Draw,        Save,           Restore,           Stream,
                               InquireTwins};

}  // namespace

// The driver picks with one byte modulo the 33 entries, so entries past the 256th could not be
// reached. Adding or moving entries changes which calls a stored input spells. If the input ends
// just before the pick, the first entry runs.
std::span<const Action> PatternActions() { return kActions; }

}  // namespace kov::test
