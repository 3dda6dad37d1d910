#include "api/stream/model_conversion.h"

#include "api/stream/overscan_section.h"
#include "api/stream/record_conversion.h"
#include "engine/angle/angle_preparation.h"
#include "engine/objects/error_reports.h"
#include "engine/overscan/overscan_adapter.h"

namespace kov::pat {
namespace {

StoredAngleValues AngleValuesOf(const PatObject& model) {
  StoredAngleValues values{};
  for (size_t i = 0; i < values.size(); ++i) values[i] = InquireModelParameter(model, kStoredAngleSettings[i]);
  return values;
}

bool RanOutOfMemory() { return HostLastError().code == ErrorCode::kMemory; }

Status RestoreAngleSearch(PatObject& model, const StoredAngleValues& values) {
  for (size_t i = 0; i < values.size(); ++i) SetModelParameter(model, kStoredAngleSettings[i], values[i]);
  if (model.Model().preprocessed != 0 && model.HasClassicAngleSearch()) PrepareAngleSearchData(model);
  // The settings have been checked, so whatever else went wrong did so for the saved model too.
  return RanOutOfMemory() ? Status::kNoMemory : Status::kOk;
}

Status RestoreOverscanSearch(PatObject& model, const StoredOverscan& stored) {
  OverscanModel& overscan = AttachOverscanModel(model);
  if (Failed(overscan.RebuildBuffers(model.system, stored.record, stored.pixels))) return Status::kNoMemory;
  if (!Failed(overscan.Prepare())) return Status::kOk;
  if (RanOutOfMemory()) return Status::kNoMemory;
  // A pattern that cannot be prepared, such as a flat one, can still be taught and saved.
  return model.Model().preprocessed == 0 ? Status::kOk : Status::kBadModelFile;
}

// Makes the turned copies, which no file holds. What the calls that make them report does not reach the application.
Status RestoreSearchOverAngles(PatObject& model, const StoredModel& stored) {
  const CallStateScope hidesInnerReports;
  HostClearError();
  const ModelInUse keepsPreprocessing(model);
  if (stored.overscan) return RestoreOverscanSearch(model, *stored.overscan);
  return stored.angleValues ? RestoreAngleSearch(model, *stored.angleValues) : Status::kOk;
}

int64_t AngleSwitchOf(const PatObject& model) {
  return model.HasClassicAngleSearch() || IsOverscanAngleSearchOn(model) ? K_ON : K_OFF;
}

}  // namespace

StoredModel ToStoredModel(const PatObject& model) {
  StoredModel stored{.record = ToStoredRecord(model.Model())};
  if (model.overscan) {
    stored.overscan = ToStoredOverscan(*model.overscan);
  } else {
    stored.angleValues = AngleValuesOf(model);
  }
  return stored;
}

PatObjectHolder ToModelObject(KovId system, const StoredModel& stored) {
  const EngineHandle handle = ToEngineRecord(stored.record);
  if (handle == kNoEngineHandle) {
    ReportEngineError(Status::kNoMemory);
    return {};
  }
  PatObjectHolder id(RegisterModelObject(NewModelObject(system, handle)));
  if (!id) return {};

  PatObject& model = PatObjectOf(id.Id());
  if (const Status status = RestoreSearchOverAngles(model, stored); Failed(status)) {
    ReportEngineError(status);
    return {};
  }
  ReadModelExtras(model, AngleSwitchOf(model));
  return id;
}

}  // namespace kov::pat
