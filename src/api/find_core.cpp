#include "api/find_core.h"

#include <deque>
#include <utility>
#include <vector>

#include "engine/angle/angle_search.h"
#include "engine/objects/classic_find.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/pat_object.h"
#include "engine/objects/search_region.h"
#include "engine/objects/usable_image.h"
#include "engine/overscan/overscan_adapter.h"

namespace kov::pat {
namespace {

// While it lives, a region that is in use takes the place of the models' own search windows.
class BorrowedWindows {
 public:
  BorrowedWindows(const SearchRegion& region, std::span<const KovId> models) {
    if (!region.IsInUse()) return;
    // All are saved before any is set, because a model may be listed twice.
    for (const KovId model : models) saved_.emplace_back(model, InquireSearchWindow(model));
    for (const KovId model : models) SetSearchWindow(model, region.Window());
  }
  ~BorrowedWindows() {
    for (const auto& [model, window] : saved_) SetSearchWindow(model, window);
  }
  BorrowedWindows(const BorrowedWindows&) = delete;
  BorrowedWindows& operator=(const BorrowedWindows&) = delete;

 private:
  std::vector<std::pair<KovId, PixelRect>> saved_;
};

// Returns whether there is anything to search. In a region without pixels nothing is found.
bool SetupSearchRegion(SearchRegion& region, KovId image, std::span<const KovId> results) {
  const RegionSetup outcome = region.Setup(image);
  if (outcome == RegionSetup::kEmpty) {
    for (const KovId result : results) EmptyResult(PatObjectOf(result));
  }
  return outcome == RegionSetup::kReady;
}

// The result gets as many entries as the model wants occurrences. One that can hold any number stays as it is.
void SearchOverAngles(KovId target, const PatObject& model, PatObject& result, const RegionMapping* region) {
  const int64_t number = InquireInteger(model.id, K_INQUIRE_NUMBER);
  const bool holdsAll = number == K_EVERY && InquireInteger(result.id, K_INQUIRE_ENTRIES) == K_DEFAULT;
  if (!holdsAll && !ReallocResultEntries(result, number == K_EVERY ? K_DEFAULT : number)) return;
  FindWithAngleSearch(target, model, result, region, region);
  FillResultRecords(model, result);
}

// As one of several searches it leaves the result's entries alone if all occurrences are wanted.
void SearchOverAnglesAmongOthers(KovId target, const PatObject& model, PatObject& result, const RegionMapping* region) {
  const int64_t number = InquireInteger(model.id, K_INQUIRE_NUMBER);
  if (number != K_EVERY && !ReallocResultEntries(result, number)) return;
  FindWithAngleSearch(target, model, result, region, nullptr);
}

void SearchWithModel(KovId target, PatObject& model, PatObject& result, const RegionMapping* region) {
  if (model.HasClassicAngleSearch()) return SearchOverAngles(target, model, result, region);
  const FindOptions options = MakeFindOptions(region, region);
  if (IsOverscanAngleSearchOn(model)) return FindWithOverscanModel(target, model, result, options);
  FindAtFixedOrientation(target, model, result, options);
}

// The models that are searched at a fixed orientation go to the engine together, to share the target's pyramid.
class ClassicGroup {
 public:
  void Add(const PatObject& model, PatObject& result) {
    EmptyResult(result);
    ResultRecord& record = result.Result();
    // Among several results, one keeps a cache only if the application itself asked for that.
    if (record.targetCacheSetting == K_DEFAULT) record.targetCacheMode = K_DEFAULT;
    models_.push_back(model.Handle());
    results_.push_back(result.Handle());
  }

  void Search(KovId target, const RegionMapping* region) const {
    if (models_.empty()) return;
    ReportEngineError(FindModelsInImage(target, models_, results_, MakeFindOptions(region, nullptr)));
  }

 private:
  std::vector<EngineHandle> models_;
  std::vector<EngineHandle> results_;
};

// Every model stays in use until the models of the classic group have been searched too.
void SearchSeparately(KovId target, std::span<const KovId> models, std::span<const KovId> results,
                      const RegionMapping* region) {
  ClassicGroup classic;
  std::deque<ModelInUse> inUse;
  for (size_t i = 0; i < models.size(); ++i) {
    PatObject& model = PatObjectOf(models[i]);
    PatObject& result = PatObjectOf(results[i]);
    inUse.emplace_back(model);
    if (model.HasClassicAngleSearch()) {
      SearchOverAnglesAmongOthers(target, model, result, region);
    } else if (IsOverscanAngleSearchOn(model)) {
      FindWithOverscanModel(target, model, result, MakeFindOptions(region, nullptr));
    } else {
      classic.Add(model, result);
    }
  }
  classic.Search(target, region);
  inUse.clear();
  for (size_t i = 0; i < models.size(); ++i) FillResultRecords(PatObjectOf(models[i]), PatObjectOf(results[i]));
  AnnounceKernelPath(GetSimdFlags());
}

}  // namespace

void FindModelCore(KovId image, KovId model, KovId result) {
  SearchRegion region;
  if (!SetupSearchRegion(region, image, {&result, 1})) return;
  if (region.IsInUse() && InquireReal(model, K_ANGLE_START) != 0) {
    return HostReportError(ErrorCode::kOperation,
                           L"When working with input region the only possible search angle is K_DEFAULT.");
  }
  const HostBufferHolder target = GetUsableImage(region.WorkBuffer());
  if (!target) return ReportNoWorkBuffer();

  const ModelInUse inUse(PatObjectOf(model));
  const BorrowedWindows window(region, {&model, 1});
  SearchWithModel(target.Id(), PatObjectOf(model), PatObjectOf(result), region.Mapping());
  if (!AnnounceKernelPath(GetSimdFlags())) HostAppControl(AppItem::kKernelPath, HostSysInquire(SystemItem::kType));
}

void FindMultipleModelCore(KovId image, std::span<const KovId> models, std::span<const KovId> results, FindMode mode) {
  SearchRegion region;
  if (!SetupSearchRegion(region, image, results)) return;
  const HostBufferHolder target = GetUsableImage(region.WorkBuffer());
  if (!target) return ReportInsteadOfPending(ErrorCode::kOperation, L"Cannot allocate temporary buffer.");

  const BorrowedWindows windows(region, models);
  if (mode == FindMode::kPooled) {
    const FindOptions options = MakeFindOptions(region.Mapping(), region.Mapping());
    RunMultipleModelSearch(target.Id(), models, PatObjectOf(results.front()), options);
  } else {
    SearchSeparately(target.Id(), models, results, region.Mapping());
  }
}

}  // namespace kov::pat
