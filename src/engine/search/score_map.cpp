#include "engine/search/score_map.h"

#include "engine/search/position_scorer.h"
#include "kernels/masked_score_map.h"
#include "kernels/score_map.h"

namespace kov::pat {
namespace {

constexpr int64_t kScoreBits = 16;

// Window sums cover every pixel under the model.
bool CanUseWindowSums(const LevelRecord& model, const LevelPlan& plan) {
  return !model.HasCareMask() && plan.params.stepX == 1;
}

// The job's window sums, if it has any, are those of its image afterwards.
Status SearchLevel(const SearchContext& search, const LevelRecord& model, const ScoreMapJob& job) {
  const LevelPlan& plan = search.plan.levels[search.plan.top];
  const ProcessingPathFlags flags = search.options.pathFlags;
  Status status = Status::kOk;
  if (plan.scoreSignMode == kNotSet) {
    if (!model.HasCareMask()) {
      ComputeScoreMap(job, flags, plan.evaluation, status);
      return status;
    }
    if (plan.params.stepX == 1 && ComputeMaskedScoreMap(job, flags, plan.evaluation)) return status;
  }

  if (job.sums != nullptr && job.recompute) ComputeWindowSums(job.image, job.model, flags, *job.sums);
  MarkNotScored(job.map);
  MapPeak best;
  ScanWholeBox(PositionScorer(job.image, model, plan, flags, job.sums), job.map, plan.evaluation, best);
  return status;
}

// Keeps the image's storage when it is large enough for the new size. Fails with kNoMemory.
void EnsureScoreMapImage(WorkImage& image, int64_t width, int64_t height, Status& status) {
  AllocWorkImage(image, width, height, kScoreBits, status);
}

}  // namespace

Status EnsureScoreMapImages(SearchWorkspace& workspace, int64_t count, const PositionBox& box) {
  if (std::ssize(workspace.scoreMaps) < count) workspace.scoreMaps.resize(count);
  Status status = Status::kOk;
  for (int64_t index = 0; index < count && !Failed(status); ++index) {
    EnsureScoreMapImage(workspace.scoreMaps[index], box.Width(), box.Height(), status);
  }
  return status;
}

Status ScoreTopLevel(const SearchContext& search, const LevelRecord& model, const SearchArea& area,
                     const ScoreMap& map) {
  const int top = search.plan.top;
  ScoreMapJob job = {area.pixels, model.AsModelView(), map};
  if (!CanUseWindowSums(model, search.plan.levels[top])) return SearchLevel(search, model, job);

  LevelSumsCache& cache = search.workspace.sums;
  const LevelSumsKey key = {search.target.source,
                            top,
                            area.extent,
                            {model.width, model.height},
                            UsesWideSums(job.model, search.options.pathFlags)};
  if (const Status status = PrepareWindowSums(cache, key); Failed(status)) return status;
  job.sums = &cache.maps;
  job.recompute = !IsLevelCacheValid(cache, key);
  const Status status = SearchLevel(search, model, job);
  if (!Failed(status)) cache.key = key;
  return status;
}

}  // namespace kov::pat
