/*
 * Scores a model with a care mask by first turning the mask into horizontal runs, so that a window
 * sum costs two running-sum lookups a run instead of one read a pixel. Each band of map rows then
 * has its own slider, scorer and pruner: the slider supplies the sums of the next row, the scorer
 * writes the whole row, and the pruner clears what a pruned scan would have skipped. Bands read
 * overlapping image rows but write separate map rows.
 */
#include "kernels/masked_score_map.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "kernels/aligned_local_array.h"
#include "kernels/floating_point_bracket.h"
#include "kernels/row_scorer.h"
#include "kernels/task_context.h"
#include "kernels/wide_model.h"

namespace kov::pat {
namespace {

constexpr int64_t kMinRowsToSplit = 4;
constexpr size_t kInlineElements = 1024;
constexpr size_t kInlineRuns = 64;

// Columns begin to end - 1 of one row of the mask are cared for.
struct CareRun {
  int64_t row;
  int64_t begin;
  int64_t end;
};

// A run opens where a set pixel has no set pixel to its left, and each set pixel moves the end of
// the latest run on by one. The mask row 0 1 1 0 1 gives the runs 1 to 3 and 4 to 5, ends
// excluded. An empty mask row gives none.
std::vector<CareRun> FindCareRuns(const ImageView& mask) {
  std::vector<CareRun> runs;
  runs.reserve(mask.height);
  for (int64_t y = 0; y < mask.height; ++y) {
    for (int64_t x = 0; x < mask.width; ++x) {
      if (mask.At(x, y) == 0) continue;
      if (x == 0 || mask.At(x - 1, y) == 0) runs.push_back({y, x, x});
      ++runs.back().end;
    }
  }
  return runs;
}

// Yields the sums under the mask one row of positions after another. It keeps the running sums along the image rows
// that the mask covers, in a ring.
class MaskedWindowSlider {
 public:
  // Enters all but the last image row of the first window, because NextRow enters one more before
  // it sums. The runs are only viewed and must outlive the slider.
  MaskedWindowSlider(const MaskedSumKernels& kernels, const ImageView& image, const ImageView& mask,
                     std::span<const CareRun> runs)
      : kernels_(kernels),
        image_(image),
        runs_(runs),
        ringRows_(mask.height),
        positions_(RoundUp(image.width - mask.width + 1, kCrossSumGroup)),
        halfPitch_(positions_ + mask.width),
        ring_(2 * halfPitch_ * ringRows_),
        offsets_(runs.size()),
        windows_(2 * positions_) {
    for (int64_t y = 0; y < ringRows_ - 1; ++y) Enter(y);
  }

  // Call once before reading each row of sums. The entering image row takes the slot of the row
  // that has just left the window. With a mask 3 rows high and row_ at 1, image row 3 replaces row
  // 0 in slot 0, and mask rows 0, 1 and 2 are found in slots 1, 2 and 0.
  void NextRow() {
    Enter(row_ + ringRows_ - 1);
    const int64_t topSlot = row_++ % ringRows_;
    for (size_t i = 0; i < runs_.size(); ++i) {
      const int64_t slot = topSlot + runs_[i].row;
      const int64_t start = SlotStart(slot < ringRows_ ? slot : slot - ringRows_);
      // The sum over a run is the running sum at its end less the one at its beginning.
      offsets_[i] = {start + runs_[i].begin, start + runs_[i].end};
    }
    kernels_.sumRuns(ring_.Data(), offsets_.Data(), std::ssize(runs_), positions_, Sums());
    // The squares lie halfPitch_ after the sums in every slot, so the same offsets serve both.
    kernels_.sumRuns(ring_.Data() + halfPitch_, offsets_.Data(), std::ssize(runs_), positions_, Squares());
  }

  uint32_t* Sums() const { return windows_.Data(); }
  uint32_t* Squares() const { return windows_.Data() + positions_; }

 private:
  int64_t SlotStart(int64_t slot) const { return slot * 2 * halfPitch_; }

  void Enter(int64_t y) {
    uint32_t* sums = ring_.Data() + SlotStart(y % ringRows_);
    uint32_t* squares = sums + halfPitch_;
    kernels_.runningSums(image_.Row(y), image_.width, sums, squares);
    // The tail of a slot needs clearing only when the slot is first used.
    if (y >= ringRows_) return;
    // Only the positions that pad the last vector read these.
    std::fill(sums + image_.width + 1, squares, 0);
    std::fill(squares + image_.width + 1, squares + halfPitch_, 0);
  }

  MaskedSumKernels kernels_;
  ImageView image_;
  std::span<const CareRun> runs_;
  int64_t ringRows_;
  // The declaration order matters: halfPitch_ is computed from positions_, and the buffers are
  // sized from both. The last padded position reads up to element positions_ - 1 + mask width,
  // which is just inside halfPitch_.
  int64_t positions_;
  int64_t halfPitch_;  // a row of the ring holds the sums, then the squares
  int64_t row_ = 0;
  AlignedLocalArray<uint32_t, kInlineElements> ring_;
  AlignedLocalArray<RunOffsets, kInlineRuns> offsets_;
  AlignedLocalArray<uint32_t, kInlineElements> windows_;
};

// Clears, in rows that are scored in full, the positions that a pruned scan would not have reached.
class ScanPruner {
 public:
  explicit ScanPruner(int64_t width) : width_(width), storage_(2 * (width + 2)) {
    std::fill_n(storage_.Data(), 2 * (width + 2), 0);
  }

  // Without branches, because the zeros of a map follow no pattern that the processor could predict.
  void Prune(uint16_t* scores) {
    const uint16_t* above = zerosAbove_;
    uint16_t* zeros = zeros_;
    uint16_t left = 0;
    for (int64_t x = 0; x < width_; ++x) {
      // Only a 0 that the scan reached prunes its neighbours, not one written by pruning. Below a
      // row without zeros, the scores 5 0 7 8 become 5 0 0 8: the 7 is skipped, so it does not
      // skip the 8.
      const uint16_t reached = ~(above[x - 1] | above[x] | above[x + 1] | left);
      left = reached & (scores[x] == 0 ? UINT16_MAX : 0);
      zeros[x] = left;
      scores[x] &= reached;
    }
    std::swap(zeros_, zerosAbove_);
  }

 private:
  int64_t width_;
  AlignedLocalArray<uint16_t, kInlineElements> storage_;
  // All ones where the scan itself scored a 0; each row has a clear element on either side.
  uint16_t* zerosAbove_ = storage_.Data() + 1;
  // For a width of 5 the rows start at elements 1 and 8 of 14, and elements 0, 6, 7 and 13 stay
  // clear, so Prune can read x - 1 and x + 1 without an edge case.
  uint16_t* zeros_ = zerosAbove_ + width_ + 2;
};

// Holds references and views only, so it must not outlive the locals of ComputeMaskedScoreMap.
struct MaskedMap {
  const RowKernels& kernels;
  ImageView image;
  const ModelView& model;
  View<const uint16_t> maskedModel;
  std::span<const CareRun> runs;
  ScoreMap map;
  Evaluation evaluation;
};

void ScoreBand(const MaskedMap& job, Share rows) {
  const ImageView& mask = job.model.careMask;
  // A band of 10 map rows under a mask 5 rows high needs 14 image rows. From here on, image rows
  // count from the top of the band.
  const ImageView image = job.image.Window(0, rows.first, job.image.width, rows.count + mask.height - 1);
  MaskedWindowSlider slider(job.kernels.masked, image, mask, job.runs);
  RowScorer<uint32_t> scorer({job.kernels.crossSums, job.kernels.score32HalfUp, PruneGroups::kFours}, job.map.width);
  ScanPruner pruner(job.map.width);

  for (int64_t y = 0; y < rows.count; ++y) {
    uint16_t* scores = job.map.Row(rows.first + y);
    slider.NextRow();
    // No row above is passed, so the scorer leaves nothing out. The scan's rule also depends on
    // the left neighbour, and Prune applies it to the finished row.
    scorer.Score({.image = image.Row(y),
                  .imagePitch = image.pitch,
                  .model = job.maskedModel,
                  .constants = job.model.step1,
                  .s1 = slider.Sums(),
                  .s2 = slider.Squares(),
                  .scores = scores,
                  .above = nullptr});
    if (job.evaluation == Evaluation::kPruned) pruner.Prune(scores);
  }
}

void ScoreBands(const MaskedMap& job) {
  const int64_t rows = job.map.height;
  if (rows >= kMinRowsToSplit && ScoreMapWork(job.map, job.model) > static_cast<double>(HostMpPeakScanThreshold2)) {
    TaskContext task;
    // With fewer than two bands the whole map is scored on the calling thread below.
    if (const int64_t bands = task.TryStartThreads(rows); bands >= 2) {
      task.RunAll([&](int64_t band) { ScoreBand(job, ShareWithLongLast(rows, bands, band)); });
      return;
    }
  }
  ScoreBand(job, {0, rows});
}

}  // namespace

bool ComputeMaskedScoreMap(const ScoreMapJob& job, ProcessingPathFlags flags, Evaluation evaluation) {
  const ModelView& model = job.model;
  if (UsesWideSums(model, flags) || model.careMask.data == nullptr) return false;
  const ScoreMap map = PositionsOf(job);
  // An empty map counts as handled, so the caller need not try another method.
  if (map.width < 1 || map.height < 1) return true;

  const FloatingPointBracket bracket;
  // This buffer and the runs back the views in the job, so they must live until ScoreBands
  // returns.
  const AlignedLocalArray<uint16_t, kInlineElements> maskedModel(WideModelSize(model.pixels));
  const std::vector<CareRun> runs = FindCareRuns(model.careMask);
  ScoreBands({.kernels = Allows(flags, ProcessingPathFlags::kAvx2) ? kAvx2RowKernels : kSse2RowKernels,
              .image = job.image,
              .model = model,
              .maskedModel = WidenModel(model.pixels, model.careMask, maskedModel.Data()),
              .runs = runs,
              .map = map,
              .evaluation = evaluation});
  return true;
}

}  // namespace kov::pat
