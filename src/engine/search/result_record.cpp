/*
 * Creates, empties, shares and releases the records that hold a search's occurrences and its
 * reusable workspace. A negative found count marks a record that no search has used, and a reset
 * makes it zero. The two parts live separately: a reset leaves the workspace alone, and dropping
 * or forgetting the cached target leaves the occurrences.
 */
#include "engine/search/result_record.h"

#include <algorithm>

#include "engine/model/model_record.h"
#include "engine/search/search_context.h"

namespace kov::pat {
namespace {

constexpr int64_t kPrefilledOccurrences = 100;
constexpr int64_t kDefaultGrowStep = 50;
// The number of entries is only a limit, so a huge one must not reserve memory.
constexpr int64_t kMaxGrowStep = 1024;

}  // namespace

OccurrenceRecord MakeOccurrence(uint16_t modelHandle, double score, double x, double y) {
  // The handle is narrowed to 16 signed bits, so 40000 is stored as -25536. Members not named
  // here, such as the sums, keep their defaults.
  return {.modelHandle = static_cast<int16_t>(modelHandle),
          .occurrenceFlag = 1,
          .score = score,
          .x = x,
          .y = y,
          .angle = K_OFF,
          .auxValue1 = K_OFF,
          .auxValue2 = K_OFF,
          .modelIndex = kNoModelIndex};
}

ResultRecord::ResultRecord(int64_t entries) : numberWanted(entries == K_DEFAULT ? kNotSet : entries) {
  // With 5000 entries the limit stays 5000 but the step is 1024; with 20 both are 20.
  const int64_t growStep = entries == K_DEFAULT ? kDefaultGrowStep : std::min(entries, kMaxGrowStep);
  occurrences.SetGrowStep(growStep);
  occurrenceModelSums.SetGrowStep(growStep);
  occurrenceModelSumSqs.SetGrowStep(growStep);
  occurrenceModelCounts.SetGrowStep(growStep);
  occurrences.SetCount(kPrefilledOccurrences);
}

// Defined here because the header only declares SearchWorkspace, and the unique_ptr needs the
// complete type to delete it.
ResultRecord::~ResultRecord() = default;

Status AllocResultRecord(int64_t entries, EngineHandle& handle) {
  // Set first, so that a rejected call leaves no stale handle with the caller.
  handle = kNoEngineHandle;
  if (entries < 1) return Status::kInvalidParameter;
  auto result = std::make_unique<ResultRecord>(entries);
  handle = result->handle = RegisterRecord(RecordKind::kResult);
  StoreResultRecord(handle, result.release());
  return Status::kOk;
}

Status FreeEngineRecord(EngineHandle handle) {
  // Both lookups go by the handle, so they must come before its slot is released.
  ModelRecord* model = ModelRecordOf(handle);
  ResultRecord* result = ResultRecordOf(handle);
  if (model == nullptr && result == nullptr) return Status::kNoSuchHandle;
  ReleaseRegistrySlot(handle);
  FreeModelRecordChecked(model, Status::kOk);
  FreeResultRecord(result);
  return Status::kOk;
}

void FreeResultRecord(ResultRecord* result) { delete result; }

void ResetSearchResult(ResultRecord& result) {
  result.foundCount = 0;
  result.occurrences.RemoveLast(result.occurrences.Count());
  result.occurrenceModelSums.Clear();
  result.occurrenceModelSumSqs.Clear();
  result.occurrenceModelCounts.Clear();
  result.multiModelSearch = 0;
  result.searchState = K_DEFAULT;
}

void ClearTargetCacheFields(ResultRecord& result) { result.workspace.reset(); }

void ForgetCachedTarget(ResultRecord& result) {
  if (result.workspace == nullptr) return;
  result.workspace->target.Forget();
  ResetLevelSumsCache(result.workspace->sums);
}

void ShareCachedTarget(const ResultRecord& from, ResultRecord& to) {
  if (from.workspace == nullptr) return;
  if (to.workspace == nullptr) to.workspace = std::make_unique<SearchWorkspace>();
  to.workspace->target = from.workspace->target;
  // The sums that `to` held belong to its earlier target, so they must not outlive the switch.
  ResetLevelSumsCache(to.workspace->sums);
}

Status OffsetResultPositions(EngineHandle result, ResultAxis axis, double value) {
  ResultRecord* record = ResultRecordOf(result);
  if (record == nullptr) return Status::kNoSuchHandle;
  if (record->foundCount < 0) return Status::kResultWithoutSearch;
  const auto offset = static_cast<float>(value);
  // Bounded by the found count, because a new record's array already holds prefilled entries that
  // are not results.
  for (int64_t index = 0; index < record->foundCount; ++index) {
    if (axis == ResultAxis::kX) record->occurrences[index].x += offset;
    if (axis == ResultAxis::kY) record->occurrences[index].y += offset;
  }
  return Status::kOk;
}

}  // namespace kov::pat
