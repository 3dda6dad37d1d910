// Teaching a model without being told where.

#include <algorithm>

#include "api/argument_checks.h"
#include "api/dispatch_table.h"
#include "api/frame/invoke.h"
#include "engine/auto_model/auto_model.h"
#include "engine/model/model_data.h"

namespace kov::pat {
namespace {

struct AllocAutoModel {
  struct NewModelsOut : PointerParam<KovId> {
    // The length of the id array depends on another argument, so this parameter is recorded with
    // all the arguments at hand and takes the count from the mode.
    static void AddGiven(CallRecord* record, int index, KovId, KovId, int64_t, int64_t, int64_t, int64_t, int64_t,
                         int64_t mode, KovId* models) {
      HostCallAddIdPointer(record, index, models, PickMode(mode).Count(), {ObjectType::kModel, Direction::kIdOut});
    }
  };

  static constexpr Operation kOperation{L"KpatAllocAutoModel", 0x40098C01, KpatAllocAutoModelUnpack};
  using Params = ParamList<SystemIn, ImageIn, Int64, Int64, Int64, Int64, Int32, Int32, NewModelsOut>;
  static constexpr OptionalMember kOptional =
      OptionalMember::kCheck | OptionalMember::kCheckSafety | OptionalMember::kReturns;
  using Returns = ReturnedModel;

  static Refusal Check(KovId, KovId image, int64_t width, int64_t height, int64_t, int64_t, int64_t modelType,
                       int64_t mode, KovId*) {
    // The size test looks at the product of the sides: 1 by 4 passes with four pixels, 1 by 3 is
    // refused. CheckSafety puts the sides themselves to IsModelSize and refuses with the same
    // text.
    return FirstRefusal({CheckMono8(image), CheckModelSize(width, height), CheckModelType(modelType),
                         Require(PickMode(mode).IsValid(), kInvalidModeText)});
  }
  // The mode says how many ids may be written, which cannot be believed of a word with stray bits.
  static Refusal CheckSafety(KovId, KovId, int64_t width, int64_t height, int64_t radiusX, int64_t radiusY, int64_t,
                             int64_t mode, KovId*) {
    // The radii are judged only here. Zero is allowed, a negative one is not.
    return FirstRefusal({Require(IsModelSize({width, height}), kInvalidModelSizeText),
                         Require(!PickMode(mode).HasStrayBits(), kInvalidModeText),
                         Require(radiusX >= 0 && radiusY >= 0, kInvalidValueText)});
  }
  static KovId Run(KovId system, KovId image, int64_t width, int64_t height, int64_t radiusX, int64_t radiusY,
                   int64_t modelType, int64_t mode, KovId* models) {
    // The mode word is turned into a PickMode at each use, here as in the checks and in
    // ClearModels, so all of them read its bits in the same way.
    return AllocAutoModelCore(image, {system, {width, height}, radiusX, radiusY, modelType, PickMode(mode)}, models);
  }
};

// So that a refused call leaves no stale id behind. Only a valid mode vouches for more than one place.
void ClearModels(KovId* models, PickMode mode) {
  // An invalid mode cannot tell how long the caller's array is, so only the first place is written
  // then. A null array is left alone.
  if (models != nullptr) std::fill_n(models, mode.IsValid() ? mode.ModelsWanted() : 1, K_NULL);
}

}  // namespace

Operations AutoModelOperations() { return {AllocAutoModel::kOperation}; }

}  // namespace kov::pat

using namespace kov::pat;

KovId KpatAllocAutoModel(KovId system, KovId image, int64_t width, int64_t height, int64_t radiusX, int64_t radiusY,
                         int64_t modelType, int64_t mode, KovId* models) {
  // This has to come before Invoke: a refusal may end the call there, and clearing afterwards
  // would wipe the ids that a successful call has just written.
  ClearModels(models, PickMode(mode));
  return Invoke<AllocAutoModel>(system, image, width, height, radiusX, radiusY, modelType, mode, models);
}
int64_t KpatAllocAutoModelUnpack(KpatCallRecord* record) { return Unpack<AllocAutoModel>(record); }
