/*
 * Manages the life of a model record: creation in host memory, registration, default settings,
 * withdrawal of preprocessing and release. A unique pointer with its own deleter owns the record
 * until RegisterModelRecord gives it to the registry as a raw pointer. From then on it is reached
 * through its handle, as OffsetModelPositions does.
 */
#include "engine/model/model_record.h"

#include <new>

#include "host/host_api.h"

namespace kov::pat {
namespace {

int64_t* PositionField(ModelRecord& model, int64_t code) {
  switch (code) {
    case K_INQUIRE_WINDOW_X:
      return &model.settings.regionOffsetX;
    case K_INQUIRE_WINDOW_Y:
      return &model.settings.regionOffsetY;
    case K_INQUIRE_WINDOW_WIDTH:
      return &model.settings.regionSizeX;
    case K_INQUIRE_WINDOW_HEIGHT:
      return &model.settings.regionSizeY;
    case K_PARAM_SOURCE_X:
      return &model.sourceOffsetX;
    case K_PARAM_SOURCE_Y:
      return &model.sourceOffsetY;
    default:
      return nullptr;
  }
}

// The defaults, except for what belongs to the level analysis or is derived from the model.
SearchSettings DefaultsKeepingDerived(const SearchSettings& settings) {
  // Members not named here take the initial values of SearchSettings.
  return {.spareWord = settings.spareWord,
          .computedFirstLevel = settings.computedFirstLevel,
          .computedLastLevel = settings.computedLastLevel,
          .analysisFirstLevel = settings.analysisFirstLevel,
          .analysisThreshold = settings.analysisThreshold,
          .analysisValid = settings.analysisValid};
}

}  // namespace

void ModelRecordDeleter::operator()(ModelRecord* record) const {
  // The record was constructed by placement new in host memory, so it is destroyed by hand, which
  // also frees the pyramid, and its storage goes back to the host.
  record->~ModelRecord();
  HostMemoryFree(record);
}

OwnedModelRecord NewModelRecord() {
  void* storage = HostMemory(sizeof(ModelRecord));
  return OwnedModelRecord(storage != nullptr ? new (storage) ModelRecord : nullptr);
}

EngineHandle RegisterModelRecord(OwnedModelRecord record) {
  const EngineHandle handle = RegisterRecord(RecordKind::kModel);
  // The slot is reserved first so that the record knows its handle before others can look it up.
  // Until it is stored, the handle yields null.
  record->handle = static_cast<uint16_t>(handle);
  StoreModelRecord(handle, record.release());
  return handle;
}

void InitModelRecordDefaults(ModelRecord& model) {
  const ModelRecord defaults;
  model.settings = DefaultsKeepingDerived(model.settings);
  model.setting47 = defaults.setting47;
  model.setting48 = defaults.setting48;
  model.thoroughMode = defaults.thoroughMode;
  model.peakLimit = defaults.peakLimit;
  model.borderMode = defaults.borderMode;
  model.numberMode = defaults.numberMode;
  model.angle = defaults.angle;
  InitLevelDefaults(*model.pyramid, 0);
  // Must come after InitLevelDefaults, which clears this flag on every built level.
  model.pyramid->levelParams[0].finerLastLevel = 1;
}

void InvalidatePreprocessing(ModelRecord& model) {
  if (model.useCount != 0 || model.preprocessed == 0) return;
  model.preprocessed = 0;
  // For any other kind, only the preprocessed flag is cleared and the level parameters stay.
  if (model.modelKind != ModelRecord::kBuiltKind) return;
  for (int index = 0; index < model.pyramid->levelCount; ++index) {
    LevelParams& params = model.pyramid->levelParams[index];
    params.pruned = 0;
    params.finerLastLevel = index == 0 ? 1 : 0;
  }
}

Status OffsetModelPositions(EngineHandle model, int64_t code, double value) {
  ModelRecord* record = ModelRecordOf(model);
  if (record == nullptr) return Status::kNoSuchHandle;
  int64_t* field = PositionField(*record, code);
  int64_t sum = 0;
  // The null test comes first because the addition reads the field. Adding 2.9 to 10 gives 12; if
  // the sum overflows, the field keeps its old value.
  if (field == nullptr || __builtin_add_overflow(*field, Truncate(value, Overflow::kSaturate), &sum)) {
    return Status::kInvalidParameter;
  }
  *field = sum;
  return Status::kOk;
}

void FreeModelData(ModelRecord& model) { model.pyramid.reset(); }

void FreeModelRecordChecked(ModelRecord* model, Status status) {
  // After a failure the record is left untouched and still has to be released by someone else.
  if (Failed(status) || model == nullptr) return;
  FreeModelData(*model);
  ModelRecordDeleter()(model);
}

}  // namespace kov::pat
