/*
 * Turns handles into records, then runs each search as one chain: plan, target pyramid, candidates
 * of the top level, descent, finish. The calls that search or prepare share TargetInUse, which
 * borrows the workspace of one result and settles on destruction what stays cached there. Its
 * Prepare comes before ProvidePyramid, and a plan comes before the pyramid because it sets the
 * region and the top level. Single and pooled searches share the descent but differ in how they
 * gather candidates and finish them.
 */
#include "engine/search/find.h"

#include <algorithm>
#include <vector>

#include "engine/search/candidate_pool.h"
#include "engine/search/descent.h"
#include "engine/search/occurrences.h"
#include "engine/search/result_record.h"
#include "engine/search/search_context.h"
#include "engine/search/search_plan.h"
#include "engine/search/top_level.h"

namespace kov::pat {
namespace {

// The target of one call, with the workspace of the result that caches it. When the call ends, the result keeps of
// that workspace what its settings say.
class TargetInUse {
 public:
  TargetInUse(KovId image, ResultRecord& result, ProcessingPathFlags flags)
      : image_(image), size_(ImageSize(image)), flags_(flags), result_(result) {
    // The workspace is created on first use and stays with the result; Workspace() dereferences it
    // unchecked, so this must come first.
    if (result.workspace == nullptr) result.workspace = std::make_unique<SearchWorkspace>();
    if (result.targetCacheMode != K_ON) ForgetCachedTarget(result);
  }
  ~TargetInUse() { ReleaseTargetCache(); }
  TargetInUse(const TargetInUse&) = delete;
  TargetInUse& operator=(const TargetInUse&) = delete;

  PixelSize Size() const { return size_; }
  SearchWorkspace& Workspace() const { return *result_.workspace; }

  Status Prepare() const { return Workspace().target.PrepareTarget(size_); }
  Status ProvidePyramid(const SearchPlan& plan, TargetPyramid& pyramid) const {
    return Workspace().target.Provide(image_, plan.geometry.region, plan.top, flags_, pyramid);
  }

 private:
  // Reads the cache mode when the call ends, not when it began: SearchOneModel may have switched
  // it to K_OFF meanwhile. The forgetAfterSearch setting counts only under K_ON.
  void ReleaseTargetCache() const {
    if (result_.targetCacheMode != K_ON) {
      ClearTargetCacheFields(result_);
    } else if (result_.forgetAfterSearch) {
      ForgetCachedTarget(result_);
    }
  }

  KovId image_;
  PixelSize size_;
  ProcessingPathFlags flags_;
  ResultRecord& result_;
};

Status SearchOneModel(const TargetInUse& target, ModelRecord& model, const FindOptions& options, ResultRecord& result) {
  const std::optional<SearchPlan> plan = PlanSearch(model, target.Size(), options.overrides, SearchKind::kOneModel);
  if (!plan) {
    // If this result also lends the workspace, the destructor of TargetInUse sees the new mode and
    // clears the cache fields. The status stays kOk, so the remaining models are still searched.
    result.targetCacheMode = K_OFF;
    return Status::kOk;
  }
  TargetPyramid pyramid;
  if (const Status status = target.ProvidePyramid(*plan, pyramid); Failed(status)) return status;

  const ModelRecord* const models[] = {&model};
  const SearchContext search = {models, *plan, pyramid, options, target.Workspace()};
  // The lists are indexed by level. With top 3 and last 1, candidates start in lists[3] and the
  // finish reads lists[1].
  CandidateLists lists = InitLevelCandidateLists(plan->top);
  if (const Status status = SearchTopLevel(search, kOnlyModel, lists[plan->top]); Failed(status)) return status;
  // Each pass of the descent takes a limited number of candidates, so the list's order decides
  // which go first.
  if (plan->thorough) lists[plan->top].SortByScore();
  if (const Status status = Descend(search, lists); Failed(status)) return status;
  return FinishCandidates(search, lists[plan->last], result);
}

// Plans with models[0] alone, so the caller must have checked that the others match its size and
// level count. Near neighbours are not merged beforehand as for one model, but retired while
// occurrences are reported.
Status SearchMultipleModels(const TargetInUse& target, std::span<ModelRecord* const> models, const FindOptions& options,
                            ResultRecord& result) {
  const std::optional<SearchPlan> plan = PlanSearch(*models[0], target.Size(), options.overrides, SearchKind::kPooled);
  if (!plan) return Status::kOk;
  TargetPyramid pyramid;
  if (const Status status = target.ProvidePyramid(*plan, pyramid); Failed(status)) return status;

  const SearchContext search = {models, *plan, pyramid, options, target.Workspace()};
  auto [store, lists] = InitCandidateStore(plan->top, std::ssize(models));
  if (const Status status = PoolTopLevelCandidates(search, store, lists[plan->top]); Failed(status)) return status;
  if (const Status status = Descend(search, lists); Failed(status)) return status;
  return FinishPooledCandidates(search, lists[plan->last], result);
}

// Empty if one of the handles names no such record.
template <typename Record>
std::vector<Record*> LookUp(std::span<const EngineHandle> handles, Record* (*recordOf)(EngineHandle)) {
  std::vector<Record*> records(handles.size());
  std::ranges::transform(handles, records.begin(), recordOf);
  // One unknown handle among three empties the whole list. No handles also give an empty list, so
  // callers test for that case first.
  if (std::ranges::count(records, nullptr) != 0) records.clear();
  return records;
}

}  // namespace

Status FindModelsInImage(KovId target, std::span<const EngineHandle> models, std::span<const EngineHandle> results,
                         const FindOptions& options) {
  if (models.size() != results.size()) return Status::kInvalidParameter;
  if (models.empty()) return Status::kOk;
  const std::vector<ModelRecord*> modelRecords = LookUp(models, ModelRecordOf);
  const std::vector<ResultRecord*> resultRecords = LookUp(results, ResultRecordOf);
  // Both lookups finish before any result is touched, so a bad handle leaves all of them as they
  // were.
  if (modelRecords.empty() || resultRecords.empty()) return Status::kNoSuchHandle;

  const TargetInUse targetInUse(target, *resultRecords.front(), options.pathFlags);
  Status status = targetInUse.Prepare();
  // If the second of three models fails, the first result is complete, the second has been reset,
  // and the third still holds what it held before the call.
  for (size_t index = 0; index < models.size() && !Failed(status); ++index) {
    ResetSearchResult(*resultRecords[index]);
    status = SearchOneModel(targetInUse, *modelRecords[index], options, *resultRecords[index]);
  }
  return status;
}

bool CanSearchTogether(std::span<const EngineHandle> models) {
  const std::vector<ModelRecord*> records = LookUp(models, ModelRecordOf);
  // Comparing with the first record is enough, since equality with it makes all of them equal to
  // each other.
  return !records.empty() && std::ranges::all_of(records, [&](const ModelRecord* model) {
    return model->sizeX == records[0]->sizeX && model->sizeY == records[0]->sizeY &&
           model->pyramid->levelCount == records[0]->pyramid->levelCount;
  });
}

Status FindMultipleModelsInImage(KovId target, std::span<const EngineHandle> models, EngineHandle result,
                                 const FindOptions& options) {
  if (models.empty()) return Status::kInvalidParameter;
  const std::vector<ModelRecord*> modelRecords = LookUp(models, ModelRecordOf);
  ResultRecord* resultRecord = ResultRecordOf(result);
  if (modelRecords.empty() || resultRecord == nullptr) return Status::kNoSuchHandle;
  // The handles are known to be good here, so a refusal means that sizes or level counts differ.
  if (!CanSearchTogether(models)) return Status::kInvalidParameter;

  ResetSearchResult(*resultRecord);
  // Set after the reset, so that the reset cannot undo it.
  resultRecord->multiModelSearch = 1;
  const TargetInUse targetInUse(target, *resultRecord, options.pathFlags);
  const Status status = targetInUse.Prepare();
  return Failed(status) ? status : SearchMultipleModels(targetInUse, modelRecords, options, *resultRecord);
}

Status PrepareTargetPyramid(KovId target, EngineHandle model, EngineHandle result, const FindOptions& options) {
  ModelRecord* modelRecord = ModelRecordOf(model);
  ResultRecord* resultRecord = ResultRecordOf(result);
  if (modelRecord == nullptr || resultRecord == nullptr) return Status::kNoSuchHandle;

  const TargetInUse targetInUse(target, *resultRecord, options.pathFlags);
  if (const Status status = targetInUse.Prepare(); Failed(status)) return status;
  // Uses the same kind and overrides as SearchOneModel, so a later single search with these
  // arguments plans the same levels.
  const auto plan = PlanSearch(*modelRecord, targetInUse.Size(), options.overrides, SearchKind::kOneModel);
  // This view is dropped on return; what lasts is whatever the result's workspace keeps.
  TargetPyramid pyramid;
  return plan ? targetInUse.ProvidePyramid(*plan, pyramid) : Status::kOk;
}

}  // namespace kov::pat
