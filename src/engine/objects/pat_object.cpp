/*
 * Builds, registers, changes and frees the objects behind model and result ids. A new object takes
 * over its engine record and belongs to a unique_ptr until registration hands it to its id;
 * freeing looks the id up and takes the ownership back. Setting changes go through the parameter
 * block, whose answer decides whether the engine model loses its preprocessing.
 */
#include "engine/objects/pat_object.h"

#include <utility>

#include "engine/objects/error_reports.h"

namespace kov::pat {
namespace {

int64_t EntriesOf(const ResultRecord& result) {
  return result.numberWanted == kNotSet ? K_DEFAULT : result.numberWanted;
}

std::unique_ptr<PatObject> NewObject(ObjectType type, KovId system, EngineHandle record) {
  auto object = std::make_unique<PatObject>();
  if (system != K_DEFAULT) object->system = system;
  // The engine record has to be in place first, because AllocParameterBlock reads the starting
  // values through the object's handle.
  object->engineRecord.Reset(record);
  AllocParameterBlock(*object, type);
  return object;
}

KovId RegisterObject(ObjectType type, std::unique_ptr<PatObject> object) {
  SetObjectLink(*object, HostRegisterObject(type, object.get()));
  // Without an id, `object` still owns the memory and destroys it on return; with one, release()
  // leaves it to the id.
  return object->id == K_NULL ? K_NULL : object.release()->id;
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
  auto object = NewObject(ObjectType::kModel, system, model);
  ReadModelExtras(*object, K_OFF);
  return object;
}

std::unique_ptr<PatObject> NewResultObject(KovId system, EngineHandle result) {
  return NewObject(ObjectType::kResult, system, result);
}

void AllocParameterBlock(PatObject& object, ObjectType type) {
  ParameterBlock& block = object.ParameterBlockOf();
  if (type == ObjectType::kModel) {
    // The two factors start at 100 percent, so the scaled acceptances begin equal to the model's
    // own.
    block.acceptance = block.coarseAcceptance = block.fineAcceptance = object.Model().settings.acceptance;
  } else {
    block.angleResults.capacity = EntriesOf(object.Result());
  }
}

void FreeParameterBlock(PatObject& object) {
  ParameterBlock& block = object.ParameterBlockOf();
  block.childModels.Clear();
  block.angleResults.Clear();
}

void SetObjectLink(PatObject& object, KovId id) { object.id = id; }

KovId RegisterModelObject(std::unique_ptr<PatObject> model) {
  return RegisterObject(ObjectType::kModel, std::move(model));
}

KovId RegisterResultObject(std::unique_ptr<PatObject> result) {
  return RegisterObject(ObjectType::kResult, std::move(result));
}

void FreePatObjectCore(KovId id) { FreeObjectAndId(id, std::unique_ptr<PatObject>(FindPatObject(id))); }

void FreeObjectAndId(KovId id, std::unique_ptr<PatObject> object) {
  // The id goes first, so that it stops naming the object before the object is destroyed.
  HostFreeId(id);
  DeleteResultObject(std::move(object));
}

void DeleteResultObject(std::unique_ptr<PatObject> object) {
  // The children are released while the object is still whole; the rest goes with the unique_ptr.
  // A null object is accepted.
  if (object) FreeParameterBlock(*object);
}

void ReadModelExtras(PatObject& model, int64_t angleState) {
  const ModelRecord& record = model.Model();
  // These are copies: after the size or the reference point in the engine record changes, this
  // must run again, or drawing works with the old values.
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
  // The engine record writes "no limit" as kNotSet and the angle results as K_DEFAULT; EntriesOf
  // translates the other way. A limit of 10 is stored as 10 in both.
  result.Result().numberWanted = entries == K_DEFAULT ? kNotSet : entries;
  result.parameters.angleResults.capacity = entries;
  result.angleMarker = 0;
  return true;
}

}  // namespace kov::pat
