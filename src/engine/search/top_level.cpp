/*
 * Scores the positions of the top level into 16-bit maps and turns their peaks into candidates,
 * for one model or for all. Both routes first extract the search area, because its box sizes the
 * maps in the workspace, then fill the maps, then read the peaks. With all models, each worker
 * writes maps and a list of its own, and the lists are merged once the workers are done. An empty
 * area counts as success and leaves the list as it was.
 */
#include "engine/search/top_level.h"

#include "engine/search/peaks.h"
#include "engine/search/score_map.h"
#include "engine/search/search_area.h"
#include "kernels/multi_model_score_maps.h"
#include "kernels/task_context.h"

namespace kov::pat {
namespace {

// Unless the area comes out empty, the workspace then has `mapCount` score maps for it.
Status PrepareLevelBuffers(const SearchContext& search, int64_t mapCount, SearchArea& area) {
  const int top = search.plan.top;
  const Status status = ExtractSearchArea(search, top, search.plan.levels[top].window, area);
  // An empty area comes with a success status, so callers must test the area too before they touch
  // a map.
  if (Failed(status) || area.IsEmpty()) return status;
  return EnsureScoreMapImages(search.workspace, mapCount, area.box);
}

ScoreMap ScoreMapOf(const SearchContext& search, int64_t index) {
  return search.workspace.scoreMaps[index].As<uint16_t>();
}

void PrepareMultiModelScoreMaps(const SearchContext& search, const SearchArea& area, Share share) {
  DynArray<ScoreMapModelRecord> models(share.count);
  DynArray<ScoreMapOutputRecord> outputs(share.count);
  for (int64_t index = 0; index < share.count; ++index) {
    const LevelRecord& level = search.ModelLevel(share.first + index, search.plan.top);
    // The squared pixel count times the variance: pixels 1, 2 and 3 give 3 * 14 - 6 * 6 = 6, and a
    // uniform model gives 0.
    const double modelTerm = static_cast<double>(level.validCount) * level.sumSq1 - level.sum1 * level.sum1;
    models[index] = {level.Pixels(), level.validCount, level.sum1, modelTerm};
    outputs[index] = ScoreMapOf(search, share.first + index);
  }
  const Evaluation evaluation = search.plan.levels[search.plan.top].evaluation;
  ComputeMultiModelScoreMaps({area.pixels, models, outputs}, evaluation, MultiModelMapMode::kPerModel);
  if (evaluation != Evaluation::kPruned) return;
  // The first model's size stands for the whole share, so the share must not be empty and its
  // models must be equally large at this level.
  const ImageView& model = models[0].pixels;
  // These members take no memory of the host, so this does not fail.
  RescoreBesideOverhang(
      area, {model.width, model.height}, outputs, [&](const ImageView& pixels, std::span<const ScoreMap> strips) {
        ComputeMultiModelScoreMaps({pixels, models, strips}, Evaluation::kFull, MultiModelMapMode::kPerModel);
        return Status::kOk;
      });
}

void ScanScoreMapsForModels(const SearchContext& search, const SearchArea& area, Share share, CandidateList& list) {
  const int top = search.plan.top;
  const PixelSize margins = search.Margins(search.ModelLevel(0, top));
  for (int64_t model = share.first; model < share.first + share.count; ++model) {
    const bool hasSkips = search.plan.levels[top].evaluation == Evaluation::kPruned;
    ExtractScoreMapPeaks(
        {search, top, model, ScoreMapOf(search, model), {area.box.x0, area.box.y0}, margins, {}, hasSkips}, list);
  }
}

// Writes nothing but the list and the score maps of its share of the models.
void SearchWorker(const SearchContext& search, const SearchArea& area, Share share, CandidateList& list) {
  PrepareMultiModelScoreMaps(search, area, share);
  ScanScoreMapsForModels(search, area, share, list);
}

void SearchModelsParallel(const SearchContext& search, const SearchArea& area, CandidateList& store) {
  const int64_t count = std::ssize(search.models);
  TaskContext task;
  const int64_t workers = task.TryStartThreads(count);
  if (workers < 2) {
    SearchWorker(search, area, {0, count}, store);
    return;
  }
  CandidateLists lists(workers);
  task.RunAll([&](int64_t worker) { SearchWorker(search, area, ShareEvenly(count, workers, worker), lists[worker]); });
  // Merging in the order of the workers, not of their finishing, keeps the result independent of
  // timing.
  for (const CandidateList& list : lists) {
    store.AddAll(list);
    store.Reject(list.bestRejected);
  }
}

}  // namespace

Status SearchTopLevel(const SearchContext& search, int64_t modelIndex, CandidateList& list) {
  SearchArea area;
  if (const Status status = PrepareLevelBuffers(search, 1, area); Failed(status) || area.IsEmpty()) return status;
  const int top = search.plan.top;
  const LevelRecord& model = search.ModelLevel(modelIndex, top);
  // Only one map was prepared, so its index is 0 whichever model is searched.
  const ScoreMap map = ScoreMapOf(search, 0);
  // Only a starting value: ScoreTopLevel reports here how it scored, and after pruned scoring the
  // peak search must allow for skipped positions.
  Evaluation evaluation = Evaluation::kFull;
  if (const Status status = ScoreTopLevel(search, model, area, map, evaluation); Failed(status)) return status;
  const bool hasSkips = evaluation == Evaluation::kPruned;
  ExtractScoreMapPeaks({search, top, modelIndex, map, {area.box.x0, area.box.y0}, search.Margins(model), {}, hasSkips},
                       list);
  return Status::kOk;
}

Status SearchLevelMultiModel(const SearchContext& search, CandidateList& store) {
  SearchArea area;
  const Status status = PrepareLevelBuffers(search, std::ssize(search.models), area);
  if (!Failed(status) && !area.IsEmpty()) SearchModelsParallel(search, area, store);
  return status;
}

}  // namespace kov::pat
