#include "engine/search/score_map.h"

#include <algorithm>
#include <cstring>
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

// Pruning fills the positions that it skips with kPrunedScore.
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

// The job keeps the window sums, if the level has any.
Status ScoreWholeMap(const SearchContext& search, const LevelRecord& model, PixelRect extent, ScoreMapJob& job,
                     Evaluation evaluation) {
  const int top = search.plan.top;
  if (!CanUseWindowSums(model, search.plan.levels[top])) return SearchLevel(search, model, job, evaluation);

  LevelSumsCache& cache = search.workspace.sums;
  const LevelSumsKey key = {search.target.source,
                            top,
                            extent,
                            {model.width, model.height},
                            UsesWideSums(job.model, search.options.pathFlags)};
  if (const Status status = PrepareWindowSums(cache, key); Failed(status)) return status;
  job.sums = &cache.maps;
  job.recompute = !IsLevelCacheValid(cache, key);
  const Status status = SearchLevel(search, model, job, evaluation);
  if (!Failed(status)) cache.key = key;
  return status;
}

// Positions that are this near to each other in a row are scored in one run, which costs less than two.
constexpr int64_t kLeastGapBetweenRuns = 64;

// Four elements at a time: `word` holds kMapRowGroup elements of a row.
constexpr uint64_t kEachElement = 0x0001000100010001U;
static_assert(kMapRowGroup * sizeof(uint16_t) == sizeof(uint64_t));
uint64_t WordAt(const uint16_t* elements) {
  uint64_t word = 0;
  std::memcpy(&word, elements, sizeof(word));
  return word;
}
// The top bit of each element that equals kPrunedScore.
uint64_t SkippedElements(uint64_t word) {
  const uint64_t differences = word ^ (kEachElement * kPrunedScore);
  return (differences - kEachElement) & ~differences & (kEachElement << 15);
}
bool IsScore(uint16_t element) { return element > kPrunedScore; }

// Whether an element of a part of a row is a score. Four at a time, above kPrunedScore = 1 where a bit above the lowest
// is set.
bool HasScoreIn(const uint16_t* elements, int64_t count) {
  static_assert(kPrunedScore == 1);
  uint64_t any = 0;
  int64_t x = 0;
  for (; x + kMapRowGroup <= count; x += kMapRowGroup) any |= WordAt(elements + x) & ~kEachElement;
  for (; x < count; ++x) any |= IsScore(elements[x]) ? 1 : 0;
  return any != 0;
}

// The positions of a map that pruning skipped and no run has scored since, and which rows may hold some of them beside
// a score. A score of kPrunedScore itself may be scored again; it stays what it is.
class SkippedPositions {
 public:
  explicit SkippedPositions(const ScoreMap& map) : map_(map), firstRun_(map.height + 1, 0), isPending_(map.height, 0) {
    for (int64_t y = 0; y < map.height; ++y) {
      firstRun_[y] = std::ssize(runs_);
      FindRuns(y);
      isPending_[y] = firstRun_[y] < std::ssize(runs_) ? 1 : 0;
    }
    firstRun_[map.height] = std::ssize(runs_);
  }

  // Appends, for a pending row, runs of positions that hold all those that are still skipped and have a neighbour
  // with a score; the row then waits for a new score beside it.
  void TakeRunsBesideScores(int64_t y, std::vector<MapRun>& runs) {
    if (isPending_[y] == 0) return;
    isPending_[y] = 0;
    const uint16_t* row = map_.Row(y);
    bool isFirst = true;
    for (int64_t index = firstRun_[y]; index < firstRun_[y + 1]; ++index) {
      for (int64_t x = runs_[index].first; x < runs_[index].end; ++x) {
        if (row[x] != kPrunedScore) continue;
        const int64_t first = x;
        while (x < runs_[index].end && row[x] == kPrunedScore) ++x;
        if (!HasScoreBeside({y, first, x})) continue;
        if (!isFirst && first - runs.back().end < kLeastGapBetweenRuns) {
          runs.back().end = x;
        } else {
          runs.push_back({y, first, x});
        }
        isFirst = false;
      }
    }
  }

  // Takes from a run's new scores those of the skipped positions beside a score, and then those beside these, along
  // the row; the rows beside then wait for them.
  void Fill(const MapRun& run, const ScoreMap& scores) {
    bool tookScore = false;
    const auto take = [&](int64_t x) {
      if (map_.At(x, run.y) != kPrunedScore || !HasScoreBeside({run.y, x, x + 1})) return;
      map_.At(x, run.y) = scores.At(x, run.y);
      tookScore |= scores.At(x, run.y) > kPrunedScore;
    };
    // Left to right, and then back, so that a chain of scores carries the neighbours along in either direction.
    for (int64_t x = run.first; x < run.end; ++x) take(x);
    for (int64_t x = run.end - 1; x >= run.first; --x) take(x);
    if (!tookScore) return;
    if (run.y > 0) isPending_[run.y - 1] = 1;
    if (run.y + 1 < map_.height) isPending_[run.y + 1] = 1;
  }

 private:
  void FindRuns(int64_t y) {
    const uint16_t* row = map_.Row(y);
    const auto isWholeGroup = [&](int64_t x) { return x % kMapRowGroup == 0 && x + kMapRowGroup <= map_.width; };
    int64_t x = 0;
    while (x < map_.width) {
      // Whole groups without a skipped position are passed over at once, and so are whole groups of them.
      if (isWholeGroup(x) && SkippedElements(WordAt(row + x)) == 0) {
        x += kMapRowGroup;
        continue;
      }
      if (row[x] != kPrunedScore) {
        ++x;
        continue;
      }
      const int64_t first = x;
      while (x < map_.width && row[x] == kPrunedScore) {
        x += isWholeGroup(x) && WordAt(row + x) == kEachElement * kPrunedScore ? kMapRowGroup : 1;
      }
      runs_.push_back({y, first, x});
    }
  }

  // Whether a position of the rows above and below, from one before the run to one after it, or the position just
  // before or after it in its own row, holds a score.
  bool HasScoreBeside(const MapRun& run) const {
    const int64_t first = std::max<int64_t>(run.first - 1, 0);
    const int64_t end = std::min(run.end + 1, map_.width);
    if (IsScore(map_.At(first, run.y)) || IsScore(map_.At(end - 1, run.y))) return true;
    return (run.y > 0 && HasScoreIn(&map_.At(first, run.y - 1), end - first)) ||
           (run.y + 1 < map_.height && HasScoreIn(&map_.At(first, run.y + 1), end - first));
  }

  ScoreMap map_;
  std::vector<MapRun> runs_;    // of skipped positions, as pruning left them, row by row
  DynArray<int64_t> firstRun_;  // of each row, and the count of runs at the end
  DynArray<uint8_t> isPending_;
};

// Strips of the fallback are at least this wide, so that the member that scored the map runs on them as well.
constexpr int64_t kLeastStripWidth = 16;

// Scores runs of positions in full as the map was scored, without window sums of the whole map: each in a strip of
// its own, which the scorer gives sums of its own.
Status ScoreRunsInStrips(const SearchArea& area, PixelSize model, std::span<const MapRun> runs, const ScoreMap& into,
                         const StripScorer& scoreStrip) {
  const int64_t columns = area.box.Width();
  DynArray<uint16_t> storage(RoundUp(columns, kMapRowGroup) + kBufferPadding / sizeof(uint16_t), 0);
  for (const MapRun& run : runs) {
    const int64_t width = std::min(std::max(run.end - run.first, kLeastStripWidth), columns);
    const int64_t x = std::min(run.first, columns - width);
    const ScoreMap strip = {storage.Data(), width, 1, RoundUp(width, kMapRowGroup)};
    const ImageView pixels = area.pixels.Window(x, run.y, width + model.width - 1, model.height);
    if (const Status status = scoreStrip(pixels, {&strip, 1}); Failed(status)) return status;
    std::copy_n(storage.Data(), width, &into.At(x, run.y));
  }
  return Status::kOk;
}

// Pruning and going back pay only where much of a map does not correlate: in a finely textured scene pruning skips
// few positions, each of which costs more to go back for than it saves, since it breaks the row into shorter runs.
// Whether they pay is judged on a few rows spread over the map, each scored in full with the rows above and below it:
// the positions that pruning would skip there, and of those the ones that would stay skipped, with no score below.
// Below this many model pixels a position costs too little to score for skipping it to pay for the runs that it
// breaks and for the search for what to go back for; the top levels of most models are smaller.
constexpr int64_t kLeastPixelsToPrune = 128;
constexpr int64_t kSampledRows = 3;
constexpr int64_t kLeastRowsToSample = 16;  // smaller maps are pruned as they are
constexpr int64_t kSavedShareDivisor = 4;   // pruning pays when at least this share of the positions stays skipped,
constexpr int64_t kRescoreCost = 6;         // and when that is this many times those that it must go back for

struct PruningForecast {
  int64_t positions = 0;
  int64_t staySkipped = 0;
  int64_t goneBackFor = 0;

  // Of the middle row of three rows scored in full, in groups of kMapRowGroup positions as the vector members skip.
  void Add(const ScoreMap& rows) {
    const uint16_t* above = rows.Row(0);
    const uint16_t* below = rows.Row(2);
    positions += rows.width;
    for (int64_t x = 0; x + kMapRowGroup <= rows.width; x += kMapRowGroup) {
      if (std::any_of(above + x, above + x + kMapRowGroup, [](uint16_t score) { return score != 0; })) continue;
      for (int64_t column = x; column < x + kMapRowGroup; ++column) {
        const bool isBesideScore = IsScore(below[column]) || (column > 0 && IsScore(below[column - 1])) ||
                                   (column + 1 < rows.width && IsScore(below[column + 1]));
        (isBesideScore ? goneBackFor : staySkipped) += 1;
      }
    }
  }

  bool Pays() const {
    return staySkipped * kSavedShareDivisor >= positions && staySkipped >= kRescoreCost * goneBackFor;
  }
};

// Keeps the image's storage when it is large enough for the new size. Fails with kNoMemory.
void EnsureScoreMapImage(WorkImage& image, int64_t width, int64_t height, Status& status) {
  AllocWorkImage(image, width, height, kScoreBits, status);
}

}  // namespace

Status RescoreBesideScores(const ScoreMap& map, const ScoreMap& scores, const RunScorer& scoreRuns) {
  SkippedPositions skipped(map);
  std::vector<MapRun> runs;
  // Each round scores the runs that the last one left beside a new score, so that the order of the rows does not
  // matter.
  for (;;) {
    runs.clear();
    for (int64_t y = 0; y < map.height; ++y) skipped.TakeRunsBesideScores(y, runs);
    if (runs.empty()) return Status::kOk;
    if (const Status status = scoreRuns(runs, scores); Failed(status)) return status;
    for (const MapRun& run : runs) skipped.Fill(run, scores);
  }
}

Status EnsureScoreMapImages(SearchWorkspace& workspace, int64_t count, const PositionBox& box) {
  if (std::ssize(workspace.scoreMaps) < count) workspace.scoreMaps.resize(count);
  Status status = Status::kOk;
  for (int64_t index = 0; index < count && !Failed(status); ++index) {
    EnsureScoreMapImage(workspace.scoreMaps[index], box.Width(), box.Height(), status);
  }
  return status;
}

Status ScoreTopLevel(const SearchContext& search, const LevelRecord& model, const SearchArea& area, const ScoreMap& map,
                     Evaluation& evaluation) {
  const LevelPlan& plan = search.plan.levels[search.plan.top];
  // The kernels that score the map score runs of it again from its window sums; positions scored one by one, and maps
  // without such sums, are scored again in strips.
  const bool isKernelMap = plan.scoreSignMode == kNotSet && !model.HasCareMask();
  evaluation = plan.evaluation;
  if (evaluation == Evaluation::kPruned && isKernelMap && model.width * model.height < kLeastPixelsToPrune) {
    evaluation = Evaluation::kFull;
  }
  if (evaluation == Evaluation::kPruned && isKernelMap && map.height >= kLeastRowsToSample) {
    PruningForecast forecast;
    for (int64_t index = 1; index <= kSampledRows; ++index) {
      const int64_t y = index * map.height / (kSampledRows + 1) - 1;
      const ScoreMap rows = map.Window(0, y, map.width, 3);
      const ImageView pixels = area.pixels.Window(0, y, area.pixels.width, 2 + model.height);
      const Status sampled = SearchLevel(search, model, {pixels, model.AsModelView(), rows}, Evaluation::kFull);
      if (Failed(sampled)) return sampled;
      forecast.Add(rows);
    }
    if (!forecast.Pays()) evaluation = Evaluation::kFull;
  }
  ScoreMapJob job = {area.pixels, model.AsModelView(), map};
  const Status status = ScoreWholeMap(search, model, area.extent, job, evaluation);
  if (Failed(status) || evaluation != Evaluation::kPruned) return status;
  const ScoreMap maps[] = {map};
  const StripScorer scoreInFull = [&](const ImageView& pixels, std::span<const ScoreMap> strips) {
    const ScoreMapJob stripJob = {pixels, model.AsModelView(), strips.front()};
    return SearchLevel(search, model, stripJob, Evaluation::kFull);
  };
  const PixelSize modelSize = {model.width, model.height};
  if (const Status rescored = RescoreBesideOverhang(area, modelSize, maps, scoreInFull); Failed(rescored)) {
    return rescored;
  }
  // A strip of a masked model costs nearly what its whole map does, so such maps keep what pruning gave them.
  if (model.HasCareMask()) return Status::kOk;
  WorkImage& rescores = search.workspace.rescores;
  Status allocated = Status::kOk;
  EnsureScoreMapImage(rescores, map.width, map.height, allocated);
  if (Failed(allocated)) return allocated;
  return RescoreBesideScores(map, rescores.As<uint16_t>(), [&](std::span<const MapRun> runs, const ScoreMap& into) {
    if (isKernelMap && RescoreScoreMapRuns(job, search.options.pathFlags, runs, into)) return Status::kOk;
    return ScoreRunsInStrips(area, modelSize, runs, into, scoreInFull);
  });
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
