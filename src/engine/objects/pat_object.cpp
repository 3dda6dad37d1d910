#include "engine/objects/pat_object.h"

#include <utility>

#include "engine/objects/error_reports.h"

namespace kov::pat {
namespace {

std::unique_ptr<PatObject> NewObject(KovId system, EngineHandle record) {
  auto object = std::make_unique<PatObject>();
  if (system != K_DEFAULT) object->system = system;
  object->engineRecord.Reset(record);
  return object;
}

KovId RegisterObject(ObjectType type, std::unique_ptr<PatObject> object) {
  object->id = HostRegisterObject(type, object.get());
  return object->id == K_NULL ? K_NULL : object.release()->id;
}

int64_t EntriesOf(const ResultRecord& result) {
  return result.numberWanted == kNotSet ? K_DEFAULT : result.numberWanted;
}

}  // namespace

EngineHandle EngineHandleOf(KovId id) {
  const PatObject* object = FindPatObject(id);
  return object != nullptr ? object->Handle() : kNoEngineHandle;
}

EngineHandle ResultEngineHandleOf(KovId id) { return IsResult(id) ? EngineHandleOf(id) : kNoEngineHandle; }

bool CheckSystemMayAllocate() {
  const bool restricted = HostAppInquire(AppItem::kAllocationPolicy) == kOnlyHostSystemsAllocate;
  if (!restricted || HostSysInquire(SystemItem::kType) == kHostSystemType) return true;
  HostReportError(ErrorCode::kAllocation, L"System type not supported.");
  return false;
}

std::unique_ptr<PatObject> NewModelObject(KovId system, EngineHandle model) {
  auto object = NewObject(system, model);
  ReadModelExtras(*object, K_OFF);
  ParameterBlock& block = object->parameters;
  block.acceptance = block.coarseAcceptance = block.fineAcceptance = object->Model().settings.acceptance;
  return object;
}

std::unique_ptr<PatObject> NewResultObject(KovId system, EngineHandle result) {
  auto object = NewObject(system, result);
  object->parameters.angleResults.capacity = EntriesOf(object->Result());
  return object;
}

KovId RegisterModelObject(std::unique_ptr<PatObject> model) {
  return RegisterObject(ObjectType::kModel, std::move(model));
}

KovId RegisterResultObject(std::unique_ptr<PatObject> result) {
  return RegisterObject(ObjectType::kResult, std::move(result));
}

void FreePatObjectCore(KovId id) {
  const std::unique_ptr<PatObject> object(FindPatObject(id));
  HostFreeId(id);
}

void ReadModelExtras(PatObject& model, int64_t angleState) {
  const ModelRecord& record = model.Model();
  model.records = {PatRecord{angleState, record.sizeX, record.sizeY, record.referenceX, record.referenceY}};
}

void SetModelParameter(PatObject& object, int64_t setting, double value) {
  if (object.parameters.Write(setting, value)) InvalidateEngineModel(object);
}

void InvalidateEngineModel(const PatObject& object) {
  if (ModelRecord* record = ModelRecordOf(object.Handle())) InvalidatePreprocessing(*record);
}

void EmptyResult(PatObject& result) {
  ResetSearchResult(result.Result());
  result.parameters.angleMode = K_DEFAULT;
  result.parameters.angleResults.Clear();
  result.records.SetCount(0, false, false);
}

bool ReallocResultEntries(PatObject& result, int64_t entries) {
  if (entries < 1) {
    ReportEngineError(Status::kInvalidParameter);
    return false;
  }
  EmptyResult(result);
  result.Result().numberWanted = entries == K_DEFAULT ? kNotSet : entries;
  result.parameters.angleResults.capacity = entries;
  result.angleMarker = 0;
  return true;
}

}  // namespace kov::pat
