/*
 * Runs pattern searches at one fixed orientation and leaves the result object ready for reading
 * and drawing. The engine fills the result's record; the code then marks the result as holding no
 * angle search, sizes its PatRecord list to the occurrences and gives each one the record of the
 * model it belongs to. These steps also run after a reported engine error, so the list still
 * follows the occurrence count.
 */
#include "engine/objects/classic_find.h"

#include <algorithm>
#include <vector>

#include "engine/objects/error_reports.h"
#include "engine/objects/result_values.h"

namespace kov::pat {
namespace {

// The host's names for the kernel families.
enum class KernelPath : int64_t { kSse = 26, kAvx2 = 74 };

void MarkFixedOrientation(PatObject& result) {
  result.parameters.angleMode = K_DEFAULT;
  result.angleMarker = K_OFF;
}

void SizeRecordsToOccurrences(PatObject& result) { result.records.SetCount(OccurrenceCount(result), false, false); }

void FillMultipleResultRecords(std::span<const KovId> models, PatObject& result) {
  SizeRecordsToOccurrences(result);
  const ResultRecord& found = result.Result();
  for (int64_t i = 0; i < result.records.Count(); ++i) {
    // modelIndex points into the handles passed to the engine, so `models` must keep the same
    // order: an occurrence with index 1 gets the record of models[1].
    const KovId model = models[Truncate(found.occurrences[i].modelIndex)];
    result.records[i] = PatObjectOf(model).records[0];
  }
}

}  // namespace

FindOptions MakeFindOptions(const RegionMapping* resultMapping, const RegionMapping* positionCheck) {
  return {.pathFlags = GetSimdFlags(), .resultMapping = resultMapping, .positionCheck = positionCheck};
}

Status FindAtFixedOrientation(KovId image, const PatObject& model, PatObject& result, const FindOptions& options) {
  ResetSearchResult(result.Result());  // a search that cannot even start must not leave the last one's occurrences
  const Status status = FindModelInImage(image, model.Handle(), result.Handle(), options);
  ReportEngineError(status);
  MarkFixedOrientation(result);
  FillResultRecords(model, result);
  return status;
}

void RunMultipleModelSearch(KovId image, std::span<const KovId> models, PatObject& result, const FindOptions& options) {
  std::vector<EngineHandle> handles(models.size());
  std::transform(models.begin(), models.end(), handles.begin(), EngineHandleOf);
  // Checked before the result is emptied, so a refused set of models leaves the earlier
  // occurrences in place.
  if (!CanSearchTogether(handles)) return ReportEngineError(Status::kInvalidParameter);

  EmptyResult(result);
  ReportEngineError(FindMultipleModelsInImage(image, handles, result.Handle(), options));
  AnnounceKernelPath(options.pathFlags);
  MarkFixedOrientation(result);
  FillMultipleResultRecords(models, result);
}

void FillResultRecords(const PatObject& model, PatObject& result) {
  SizeRecordsToOccurrences(result);
  result.records.Fill(model.records[0]);
}

bool AnnounceKernelPath(ProcessingPathFlags flags) {
  if (flags == ProcessingPathFlags::kPlain) return false;
  // AVX2 is announced whenever the flags allow it; anything else that is not plain counts as SSE.
  const KernelPath path = Allows(flags, ProcessingPathFlags::kAvx2) ? KernelPath::kAvx2 : KernelPath::kSse;
  HostAppControl(AppItem::kKernelPath, static_cast<int64_t>(path));
  return true;
}

}  // namespace kov::pat
