#include "engine/search/score_map.h"

#include <algorithm>
#include <vector>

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
Status SearchLevel(const SearchContext& search, const LevelRecord& model, const ScoreMapJob& job,
                   Evaluation evaluation) {
  const LevelPlan& plan = search.plan.levels[search.plan.top];
  const ProcessingPathFlags flags = search.options.pathFlags;
  Status status = Status::kOk;
  if (plan.scoreSignMode == kNotSet) {
    if (!model.HasCareMask()) {
      ComputeScoreMap(job, flags, evaluation, status);
      return status;
    }
    if (plan.params.stepX == 1 && ComputeMaskedScoreMap(job, flags, evaluation)) return status;
  }

  if (job.sums != nullptr && job.recompute) ComputeWindowSums(job.image, job.model, flags, *job.sums);
  MarkNotScored(job.map);
  MapPeak best;
  ScanWholeBox(PositionScorer(job.image, model, plan, flags, job.sums), job.map, evaluation, best);
  return status;
}

// Pruning fills the positions that it skips with kPrunedScore, or leaves them at 0.
bool HasNoScore(uint16_t element) { return element <= kPrunedScore; }

// The strip lies inside the maps.
Status RescoreStrip(const SearchArea& area, PixelSize model, std::span<const ScoreMap> maps, const PixelRect& strip,
                    const StripScorer& scoreStrip) {
  const int64_t pitch = RoundUp(strip.width, kMapRowGroup);
  const int64_t elements = pitch * strip.height;
  DynArray<uint16_t> storage(elements * std::ssize(maps) + kBufferPadding / sizeof(uint16_t), 0);
  std::vector<ScoreMap> strips;
  for (int64_t index = 0; index < std::ssize(maps); ++index) {
    strips.push_back({storage.Data() + index * elements, strip.width, strip.height, pitch});
  }
  const ImageView pixels =
      area.pixels.Window(strip.x, strip.y, strip.width + model.width - 1, strip.height + model.height - 1);
  if (const Status status = scoreStrip(pixels, strips); Failed(status)) return status;
  for (int64_t index = 0; index < std::ssize(maps); ++index) {
    for (int64_t y = 0; y < strip.height; ++y) {
      for (int64_t x = 0; x < strip.width; ++x) {
        uint16_t& element = maps[index].At(strip.x + x, strip.y + y);
        if (HasNoScore(element)) element = strips[index].At(x, y);
      }
    }
  }
  return Status::kOk;
}

// A strip that rescores a run of positions is at least this wide, so that the member that scored the map runs on it
// at full stride.
constexpr int64_t kLeastStripWidth = 16;

// Whether a position has no score, but one of its eight neighbours has.
bool IsSkippedBesideScore(const ScoreMap& map, int64_t x, int64_t y) {
  if (!HasNoScore(map.At(x, y))) return false;
  for (int64_t row = std::max<int64_t>(y - 1, 0); row <= std::min(y + 1, map.height - 1); ++row) {
    for (int64_t column = std::max<int64_t>(x - 1, 0); column <= std::min(x + 1, map.width - 1); ++column) {
      if (!HasNoScore(map.At(column, row))) return true;
    }
  }
  return false;
}

// The positions from `first` on that need a score, widened to a strip that lies inside the map.
PixelRect StripOfRun(const ScoreMap& map, const DynArray<uint8_t>& tried, int64_t first, int64_t y) {
  int64_t end = first;
  while (end < map.width && tried[y * map.width + end] == 0 && IsSkippedBesideScore(map, end, y)) ++end;
  const int64_t width = std::min(std::max(end - first, kLeastStripWidth), map.width);
  const int64_t x = std::min(first, map.width - width);
  return {x, y, width, 1};
}

Status ScoreWholeMap(const SearchContext& search, const LevelRecord& model, const SearchArea& area, const ScoreMap& map,
                     Evaluation evaluation) {
  const int top = search.plan.top;
  ScoreMapJob job = {area.pixels, model.AsModelView(), map};
  if (!CanUseWindowSums(model, search.plan.levels[top])) return SearchLevel(search, model, job, evaluation);

  LevelSumsCache& cache = search.workspace.sums;
  const LevelSumsKey key = {search.target.source,
                            top,
                            area.extent,
                            {model.width, model.height},
                            UsesWideSums(job.model, search.options.pathFlags)};
  if (const Status status = PrepareWindowSums(cache, key); Failed(status)) return status;
  job.sums = &cache.maps;
  job.recompute = !IsLevelCacheValid(cache, key);
  const Status status = SearchLevel(search, model, job, evaluation);
  if (!Failed(status)) cache.key = key;
  return status;
}

// Keeps the image's storage when it is large enough for the new size. Fails with kNoMemory.
void EnsureScoreMapImage(WorkImage& image, int64_t width, int64_t height, Status& status) {
  AllocWorkImage(image, width, height, kScoreBits, status);
}

}  // namespace

Status RescoreBesideScores(const SearchArea& area, PixelSize model, const ScoreMap& map,
                           const StripScorer& scoreStrip) {
  const ScoreMap maps[] = {map};
  DynArray<uint8_t> tried(map.width * map.height, 0);
  // A new score makes its neighbours above and to the left eligible as well, which the next sweep takes.
  for (bool rescored = true; rescored;) {
    rescored = false;
    for (int64_t y = 0; y < map.height; ++y) {
      for (int64_t x = 0; x < map.width; ++x) {
        if (tried[y * map.width + x] != 0 || !IsSkippedBesideScore(map, x, y)) continue;
        const PixelRect strip = StripOfRun(map, tried, x, y);
        if (const Status status = RescoreStrip(area, model, maps, strip, scoreStrip); Failed(status)) return status;
        std::fill_n(&tried[y * map.width + strip.x], strip.width, 1);
        rescored = true;
        x = strip.x + strip.width - 1;
      }
    }
  }
  return Status::kOk;
}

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
  const Evaluation evaluation = search.plan.levels[search.plan.top].evaluation;
  const Status status = ScoreWholeMap(search, model, area, map, evaluation);
  if (Failed(status) || evaluation != Evaluation::kPruned) return status;
  const ScoreMap maps[] = {map};
  const StripScorer scoreInFull = [&](const ImageView& pixels, std::span<const ScoreMap> strips) {
    const ScoreMapJob job = {pixels, model.AsModelView(), strips.front()};
    return SearchLevel(search, model, job, Evaluation::kFull);
  };
  const PixelSize modelSize = {model.width, model.height};
  if (const Status rescored = RescoreBesideOverhang(area, modelSize, maps, scoreInFull); Failed(rescored)) {
    return rescored;
  }
  // A strip of a masked model costs nearly what its whole map does, so such maps keep what pruning gave them.
  if (model.HasCareMask()) return Status::kOk;
  return RescoreBesideScores(area, modelSize, map, scoreInFull);
}

Status RescoreBesideOverhang(const SearchArea& area, PixelSize model, std::span<const ScoreMap> maps,
                             const StripScorer& scoreStrip) {
  const int64_t columns = area.box.Width();
  const int64_t rows = area.box.Height();
  const int64_t left = std::clamp<int64_t>(-area.extent.x, 0, columns);
  const int64_t top = std::clamp<int64_t>(-area.extent.y, 0, rows);
  if (left == columns || top == rows) return Status::kOk;
  // The row goes across the whole map, so that the same member scores it as it scored the map.
  Status status = top > 0 ? RescoreStrip(area, model, maps, {0, top, columns, 1}, scoreStrip) : Status::kOk;
  if (left > 0 && !Failed(status)) status = RescoreStrip(area, model, maps, {left, top, 1, rows - top}, scoreStrip);
  return status;
}

}  // namespace kov::pat
