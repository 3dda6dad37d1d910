// The finds. Only their twins hand the image's calibration on, so the module's own searches always work in pixels.

#include <algorithm>
#include <optional>
#include <span>

#include "api/argument_checks.h"
#include "api/dispatch_table.h"
#include "api/find_core.h"
#include "api/frame/invoke.h"
#include "engine/objects/pat_object.h"

namespace kov::pat {
namespace {

// Nothing is linked when the host answers 0, and this is asked once for the whole call.
void HandOnCalibration(KovId image, std::span<const KovId> results) {
  if (HostCalibrationLink(K_NULL, CalibrationItem::kIsCalibrated) == 0) return;
  for (const KovId result : results) HostCalibrationLink(result, image);
}

// Check is the only test of the image's format, and RunDirectly leaves it out, so a call from the
// module itself reaches Run with the format untested.
struct FindModel {
  static constexpr Operation kOperation{L"KpatFindModel", 0x40008C07, KpatFindModelUnpack};
  using Params = ParamList<SearchedImage, ModelIn, ResultOut>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck;

  static Refusal Check(KovId image, KovId, KovId) { return CheckMono8(image); }
  static void Run(KovId image, KovId model, KovId result) { FindModelCore(image, model, result); }
};

// The default mode is separate. An unknown mode gives nullopt, which Check turns into a refusal
// and Run, when Check was skipped, into an early return.
std::optional<FindMode> FindModeOf(int64_t mode) {
  if (mode == K_FIND_POOLED) return FindMode::kPooled;
  if (mode == K_FIND_SEPARATE || mode == K_DEFAULT) return FindMode::kSeparate;
  return std::nullopt;
}

// A negative count becomes 0, because -1 converted to size_t would be a huge length.
size_t ModelCount(int64_t count) { return std::max<int64_t>(count, 0); }
// Three models need three results when separate and one when pooled. Pooled gives 1 even for a
// count of 0, so the one result is still recorded and its type tested.
size_t ResultCount(int64_t count, int64_t mode) { return mode == K_FIND_POOLED ? 1 : ModelCount(count); }

// A null array passes only with a count of 0, so after true all count ids could be read.
bool AreAllOfType(const KovId* ids, size_t count, ObjectType type) {
  if (ids == nullptr) return count == 0;
  for (size_t i = 0; i < count; ++i) {
    if (TypeOfObject(ids[i]) != type) return false;
  }
  return true;
}

struct FindMultipleModel {
  struct Models : PointerParam<const KovId> {
    static void AddGiven(CallRecord* record, int index, KovId, const KovId* models, const KovId*, int64_t count,
                         int64_t) {
      HostCallAddIdArray(record, index, models, ModelCount(count), ModelIn::kIdDescriptor);
    }
  };
  // The length depends on two other arguments, hence AddGiven: a pooled find records one id,
  // whatever the count.
  struct Results : PointerParam<const KovId> {
    static void AddGiven(CallRecord* record, int index, KovId, const KovId*, const KovId* results, int64_t count,
                         int64_t mode) {
      HostCallAddIdArray(record, index, results, ResultCount(count, mode), ResultIn::kIdDescriptor);
    }
  };

  static constexpr Operation kOperation{L"KpatFindMultipleModel", 0x40008C08, KpatFindMultipleModelUnpack};
  using Params = ParamList<SearchedImage, Models, Results, Int64, Int32>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck | OptionalMember::kCheckSafety;

  static Refusal Check(KovId image, const KovId*, const KovId*, int64_t, int64_t mode) {
    return FirstRefusal({CheckMono8(image), Require(FindModeOf(mode).has_value(), kInvalidModeText)});
  }
  // The frame's IsLive covers id parameters but not ids inside arrays, so this test runs on both
  // roads, before Run uses either array.
  static Refusal CheckSafety(KovId, const KovId* models, const KovId* results, int64_t count, int64_t mode) {
    return Require(AreAllOfType(models, ModelCount(count), ObjectType::kModel) &&
                       AreAllOfType(results, ResultCount(count, mode), ObjectType::kResult),
                   kInvalidValueText);
  }
  static void Run(KovId image, const KovId* models, const KovId* results, int64_t count, int64_t mode) {
    const std::optional<FindMode> findMode = FindModeOf(mode);
    // An unknown mode gets this far when Check was skipped, and neither check refuses a count
    // below 1, but FindMultipleModelCore needs at least one model.
    if (count < 1 || !findMode) return;
    FindMultipleModelCore(image, {models, ModelCount(count)}, {results, ResultCount(count, mode)}, *findMode);
  }
};

// Does no search. The result is emptied before the error report, so matches from an earlier find
// do not stay in it.
struct FindOrientation {
  static constexpr Operation kOperation{L"KpatFindOrientation", 0x40008C09, KpatFindOrientationUnpack};
  using Params = ParamList<ImageIn, IdParam<ObjectType::kModel, Direction::kOptionalIn>, ResultOut, Int64>;
  static constexpr OptionalMember kOptional = OptionalMember::kNone;

  static void Run(KovId, KovId, KovId result, int64_t) {
    EmptyResult(PatObjectOf(result));
    HostReportError(ErrorCode::kOperation, L"This function is no more supported.");
  }
};

}  // namespace

Operations FindOperations() {
  return {FindModel::kOperation, FindMultipleModel::kOperation, FindOrientation::kOperation};
}

}  // namespace kov::pat

using namespace kov::pat;

void KpatFindModel(KovId image, KovId model, KovId result) { Invoke<FindModel>(image, model, result); }
int64_t KpatFindModelUnpack(KpatCallRecord* record) {
  Unpack<FindModel>(record);
  const auto [image, model, result] = Frame<FindModel>::Arguments(record);
  HandOnCalibration(image, {&result, 1});
  return 0;
}

void KpatFindMultipleModel(KovId image, const KovId* models, const KovId* results, int64_t count, int64_t mode) {
  Invoke<FindMultipleModel>(image, models, results, count, mode);
}
int64_t KpatFindMultipleModelUnpack(KpatCallRecord* record) {
  Unpack<FindMultipleModel>(record);
  const auto [image, models, results, count, mode] = Frame<FindMultipleModel>::Arguments(record);
  // An unknown mode has led to no find, so no result is linked.
  if (FindModeOf(mode)) HandOnCalibration(image, {results, ResultCount(count, mode)});
  return 0;
}

void KpatFindOrientation(KovId image, KovId model, KovId result, int64_t range) {
  // Runs recorded even when the module itself makes the call; the other finds let Invoke choose
  // the road.
  Frame<FindOrientation>::RunRecorded(image, model, result, range);
}
int64_t KpatFindOrientationUnpack(KpatCallRecord* record) { return UnpackComposite<FindOrientation>(record); }
