// The object behind every model id and every result id.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/model/model_record.h"
#include "engine/objects/parameter_block.h"
#include "engine/search/result_record.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/resources/host_id_holder.h"
#include "host/host_api.h"

namespace kov::pat {

// Its maker supplies the deleter, so that this folder need not know what an overscan model is.
class OverscanModel;
using OverscanModelPtr = std::unique_ptr<OverscanModel, void (*)(OverscanModel*)>;

using EngineRecordHolder = HostIdHolder<FreeEngineRecord>;

// What drawing needs to know of a model. A result keeps a copy for each occurrence, which outlives the model.
struct PatRecord {
  int64_t state = K_OFF;  // the model's K_ANGLE_SWITCH
  int64_t sizeX = 0;
  int64_t sizeY = 0;
  double referenceX = 0;
  double referenceY = 0;
};

// Not locked: one call at a time may use it. Destroying it frees everything but its id.
struct PatObject {
  KovId id = K_NULL;  // until it is registered
  KovId system = kDefaultSystem;
  EngineRecordHolder engineRecord;
  DynArray<PatRecord> records;  // a model's one; a result's one for each occurrence
  ParameterBlock parameters;
  OverscanModelPtr overscan{nullptr, nullptr};  // only of a K_MODEL_OVERSCAN
  // Of a result: K_ON if an overscan model wrote angles into its engine record, K_OFF if a search wrote none there.
  int64_t angleMarker = 0;

  // Of a model. An overscan model has an angle search of its own.
  bool HasClassicAngleSearch() const { return parameters.IsAngleModeOn() && overscan == nullptr; }

  ParameterBlock& ParameterBlockOf() { return parameters; }
  const ParameterBlock& ParameterBlockOf() const { return parameters; }

  EngineHandle Handle() const { return engineRecord.Id(); }
  // The object must be of that kind, and have its engine record.
  ModelRecord& Model() const { return *ModelRecordOf(Handle()); }
  ResultRecord& Result() const { return *ResultRecordOf(Handle()); }
};

// ---- Looking objects up. None of these reports. ----

// Null unless the id names a live model or result.
inline PatObject* FindPatObject(KovId id) { return static_cast<PatObject*>(HostObjectFromId(id)); }
// For an id that is known to be live, as those are that the export frame hands to a core.
inline PatObject& PatObjectOf(KovId id) { return *FindPatObject(id); }

inline bool IsModel(KovId id) { return TypeOfObject(id) == ObjectType::kModel; }
inline bool IsResult(KovId id) { return TypeOfObject(id) == ObjectType::kResult; }

// kNoEngineHandle for an id that is dead or, in the second, no result.
EngineHandle EngineHandleOf(KovId id);
EngineHandle ResultEngineHandleOf(KovId id);

// ---- Making and freeing objects ----

// False, with a report, where the application may not allocate on this kind of system.
bool CheckSystemMayAllocate();

// Both take over the engine record. K_DEFAULT names the default system.
std::unique_ptr<PatObject> NewModelObject(KovId system, EngineHandle model);
std::unique_ptr<PatObject> NewResultObject(KovId system, EngineHandle result);

// Both give the object an id, through which it is owned from then on. If the host has none to give, it has reported
// that, the object is destroyed and the answer is K_NULL.
KovId RegisterModelObject(std::unique_ptr<PatObject> model);
KovId RegisterResultObject(std::unique_ptr<PatObject> result);

// Gives a new object's parameter block the starting values of its kind.
void AllocParameterBlock(PatObject& object, ObjectType type);
// Frees what the parameter block holds: the children, which are released, and the occurrences of an angle search.
void FreeParameterBlock(PatObject& object);

// Links the object, and with it its parameter block, to its id.
void SetObjectLink(PatObject& object, KovId id);

// Releases a live id and destroys its object, with its children and its overscan model.
void FreePatObjectCore(KovId id);
// The same for an object that is already looked up.
void FreeObjectAndId(KovId id, std::unique_ptr<PatObject> object);
// Destroys an object of either kind: its parameter block first, then its records and all else that it owns.
void DeleteResultObject(std::unique_ptr<PatObject> object);

// ---- Models ----

// Refreshes the model's PatRecord from its engine record.
void ReadModelExtras(PatObject& model, int64_t angleState);

// The settings of ParameterBlock::Read and Write. A change that calls for it undoes a model's preprocessing.
inline double InquireModelParameter(const PatObject& object, int64_t setting) {
  return object.parameters.Read(setting);
}
void SetModelParameter(PatObject& object, int64_t setting, double value);

// InvalidatePreprocessing for a model; nothing for a result.
void InvalidateEngineModel(const PatObject& object);

// While it lives, settings that the module itself changes do not undo the model's preprocessing.
class ModelInUse {
 public:
  explicit ModelInUse(const PatObject& model) : record_(model.Model()) { ++record_.useCount; }
  ~ModelInUse() { --record_.useCount; }
  ModelInUse(const ModelInUse&) = delete;
  ModelInUse& operator=(const ModelInUse&) = delete;

 private:
  ModelRecord& record_;
};

// ---- Results ----

// Leaves the result as a search would that found nothing.
void EmptyResult(PatObject& result);

// Empties the result and lets it hold `entries` occurrences, or any number for K_DEFAULT. Its parameters and its cache
// stay. Fewer entries than 1 are reported, and change nothing.
[[nodiscard]] bool ReallocResultEntries(PatObject& result, int64_t entries);

}  // namespace kov::pat
