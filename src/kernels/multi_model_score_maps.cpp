/*
 * Scores several models of one size in a single pass over the image. ForEachRow slides the window
 * sums down the image and hands each row of them to a visitor, which scores all models against
 * that row before the sums are overwritten. The generic visitors work in plain double arithmetic
 * and can also merge the models into one best-score map, while the vector visitor widens the
 * models once and fills one map for each. ComputeMultiModelScoreMaps chooses between them, and the
 * exported members at the end each fix one choice.
 */
#include "kernels/multi_model_score_maps.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "kernels/floating_point_bracket.h"
#include "kernels/plain_score.h"
#include "kernels/processor_info.h"
#include "kernels/row_scorer.h"
#include "kernels/wide_model.h"
#include "kernels/window_slider.h"

namespace kov::pat {
namespace {

// Up to this size 32-bit sums cannot overflow: 65536 squares of 255 add up to 4261478400, just
// below 2^32.
constexpr int64_t kMaxSmallPixels = 65536;
// The same holds for 64-bit sums, as 255 squared is below 2^16 and 2^48 * 2^16 is 2^64.
constexpr int64_t kMaxVectorPixels = int64_t{1} << 48;
constexpr int64_t kMinAvx2Width = 16;
constexpr int64_t kMinSseWidth = 8;
constexpr size_t kInlineElements = 512;

// Must pass before MapWidth or ForEachRow is used, since both take the size of the first model and
// assume that it fits. A model as large as the image has one position. Equal model sizes are
// checked by the assertion alone.
bool HasPositions(const MultiModelJob& job) {
  if (job.models.empty()) return false;
  const ImageView& first = job.models.front().pixels;
  assert(std::ranges::all_of(job.models, [&](const ScoreMapModelRecord& model) {
    return model.pixels.width == first.width && model.pixels.height == first.height;
  }));
  return first.width <= job.image.width && first.height <= job.image.height;
}

int64_t MapWidth(const MultiModelJob& job) { return job.image.width - job.models.front().pixels.width + 1; }

// The pixel count comes from the first model, as the window sums are shared. Scaling the model
// term here makes ScoreQuotient return the final score: a perfect correlation gives 1 /
// kInversePerfectScore.
ModelConstants ConstantsOf(const MultiModelJob& job, size_t index) {
  const ScoreMapModelRecord& model = job.models[index];
  return {static_cast<double>(job.models.front().pixelCount), model.sum, model.modelTerm * kInversePerfectScore};
}

// The window sums of one row of positions, padded with zeros as kMapRowGroup says.
template <typename Sum>
struct SumsRow {
  // The pointers lead into the buffer of ForEachRow, which the next row overwrites, so a visitor
  // must not keep them.
  int64_t y;
  const Sum* s1;
  const Sum* s2;
};

// Visits the rows from top to bottom, which pruning relies on when it reads the map row above. One
// buffer holds the padded sums, then the padded sums of squares.
template <typename Sum, typename Visit>
void ForEachRow(const MultiModelJob& job, const SlidingKernels<Sum>& kernels, const Visit& visit) {
  const ImageView& model = job.models.front().pixels;
  WindowSlider<Sum> slider(kernels, job.image, model.width, model.height);
  const int64_t padded = RoundUp(slider.Columns(), kMapRowGroup);
  const AlignedLocalArray<Sum, kInlineElements> sums(2 * padded);
  std::fill_n(sums.Data(), 2 * padded, 0);
  for (int64_t y = 0; y < slider.Rows(); ++y) {
    slider.NextRow(sums.Data(), sums.Data() + padded);
    visit(SumsRow<Sum>{y, sums.Data(), sums.Data() + padded});
  }
}

// Only the cross sum is computed afresh for each model and position, and it costs one
// multiplication for each model pixel.
double Quotient(const MultiModelJob& job, size_t model, const SumsRow<uint64_t>& row, int64_t x) {
  const uint64_t s12 = PlainCrossSum(&job.image.At(x, row.y), job.image.pitch, job.models[model].pixels);
  return ScoreQuotient(row.s1[x], row.s2[x], s12, ConstantsOf(job, model));
}

void ScoreEachModel(const MultiModelJob& job, const SumsRow<uint64_t>& row) {
  for (size_t model = 0; model < job.models.size(); ++model) {
    for (int64_t x = 0; x < MapWidth(job); ++x) {
      // The quotient is never negative, so adding 0.5 and truncating rounds halves up: 41.5
      // becomes 42. A score from 32768 to 65535 turns negative as int16_t and is stored as 0,
      // whereas ScoreBestModel stores it as it is.
      const auto score = static_cast<int16_t>(Truncate<int32_t>(Quotient(job, model, row, x) + 0.5));
      job.outputs[model].At(x, row.y) = std::max<int16_t>(score, 0);
    }
  }
}

// The defaults are also the result where no model correlates positively.
struct BestModel {
  float score = 0;
  uint16_t index = 0;
};

BestModel FindBestModel(const MultiModelJob& job, const SumsRow<uint64_t>& row, int64_t x) {
  BestModel best;
  for (size_t model = 0; model < job.models.size(); ++model) {
    const auto score = static_cast<float>(Quotient(job, model, row, x));
    // The strict comparison lets the first of equal models win. Scores are compared as floats, so
    // two quotients that differ only beyond float precision are equal.
    if (score > best.score) best = {score, static_cast<uint16_t>(model)};
  }
  return best;
}

void ScoreBestModel(const MultiModelJob& job, const SumsRow<uint64_t>& row, Evaluation evaluation, bool withIndex) {
  uint16_t* scores = job.outputs[0].Row(row.y);
  const uint16_t* above = row.y > 0 ? job.outputs[0].Row(row.y - 1) : nullptr;
  // Must run from left to right, because FollowsZero reads the score just stored at x - 1. It sees
  // only the stored map, so the value stored for a skipped position decides whether its neighbours
  // are skipped in turn.
  for (int64_t x = 0; x < MapWidth(job); ++x) {
    const bool skipped = evaluation == Evaluation::kPruned && FollowsZero(scores, above, x);
    const BestModel best = skipped ? BestModel{kPrunedScore, 0} : FindBestModel(job, row, x);
    scores[x] = static_cast<uint16_t>(Truncate<int32_t>(best.score + 0.5F));
    // The second output is touched only here, so kBestScore needs just one.
    if (withIndex) job.outputs[1].At(x, row.y) = best.index;
  }
}

void MultiModelScoreMapsGeneric(const MultiModelJob& job, Evaluation evaluation, MultiModelMapMode mode) {
  using enum MultiModelMapMode;
  if (!HasPositions(job)) return;
  ForEachRow(job, kPlainSliding64, [&](const SumsRow<uint64_t>& row) {
    if (mode == kPerModel) ScoreEachModel(job, row);
    if (mode == kBestScore || mode == kBestScoreAndIndex)
      ScoreBestModel(job, row, evaluation, mode == kBestScoreAndIndex);
  });
}

// Kept out of line so that no arithmetic moves out of the scope of the caller's
// RoundToNearestBracket.
template <typename Sum>
[[gnu::noinline]] void ScoreWithVectors(const MultiModelJob& job, const SlidingKernels<Sum>& sliding,
                                        const RowMethod<Sum>& method, Evaluation evaluation) {
  const int64_t modelSize = WideModelSize(job.models.front().pixels);
  const AlignedLocalArray<uint16_t, kInlineElements> storage(modelSize * job.models.size());
  std::vector<View<const uint16_t>> wideModels;
  wideModels.reserve(job.models.size());
  for (const ScoreMapModelRecord& model : job.models) {
    // The size before the push is the index of this model, so the third model starts at 2 *
    // modelSize. The views point into storage, which outlives the scoring below.
    wideModels.push_back(WidenModel(model.pixels, {}, storage.Data() + modelSize * wideModels.size()));
  }

  RowScorer<Sum> scorer(method, MapWidth(job));
  ForEachRow(job, sliding, [&](const SumsRow<Sum>& row) {
    // The first row has no row above to prune by. Each model is pruned by its own map, so a zero
    // of one model does not affect another.
    const bool pruned = evaluation == Evaluation::kPruned && row.y > 0;
    for (size_t model = 0; model < job.models.size(); ++model) {
      const ScoreMap& map = job.outputs[model];
      scorer.Score({.image = job.image.Row(row.y),
                    .imagePitch = job.image.pitch,
                    .model = wideModels[model],
                    .constants = ConstantsOf(job, model),
                    .s1 = row.s1,
                    .s2 = row.s2,
                    .scores = map.Row(row.y),
                    .above = pruned ? map.Row(row.y - 1) : nullptr});
    }
  });
}

struct VectorPath {
  const RowKernels& kernels;
  PruneGroups groups;
};

constexpr VectorPath kSsePath{kSse2RowKernels, PruneGroups::kFours};
constexpr VectorPath kAvx2Path{kAvx2RowKernels, PruneGroups::kSixteensThenFours};

enum class ModelSize { kSmall, kLarge };

void MultiModelScoreMapsVector(const MultiModelJob& job, const VectorPath& path, ModelSize size,
                               Evaluation evaluation) {
  if (!HasPositions(job)) return;
  const RowKernels& kernels = path.kernels;
  // Must be alive during both calls below. This mode takes a half to the even integer, 2.5 to 2,
  // whereas the generic ScoreEachModel takes it to 3.
  const RoundToNearestBracket bracket;
  if (size == ModelSize::kSmall) {
    ScoreWithVectors(job, kernels.slide32, {kernels.crossSums, kernels.score32InDouble, path.groups}, evaluation);
  } else {
    ScoreWithVectors(job, kernels.slide64, {kernels.crossSums, kernels.score64InDouble, path.groups}, evaluation);
  }
}

void MultiModelScoreMapsSseSmall(const MultiModelJob& job, Evaluation evaluation) {
  MultiModelScoreMapsVector(job, kSsePath, ModelSize::kSmall, evaluation);
}

void MultiModelScoreMapsSseLarge(const MultiModelJob& job, Evaluation evaluation) {
  MultiModelScoreMapsVector(job, kSsePath, ModelSize::kLarge, evaluation);
}

// Null where only the generic members serve.
const VectorPath* ChooseVectorPath(const MultiModelJob& job, MultiModelMapMode mode) {
  // Needs at least one model. Best-score modes go to the generic member at any size.
  if (mode != MultiModelMapMode::kPerModel || job.models.front().pixelCount > kMaxVectorPixels) return nullptr;
  // The width of the output counts with its padding: an image 20 wide and a model 8 wide have 13
  // positions, yet a map padded to 16 still qualifies. Narrower jobs fall through to SSE, then to
  // the generic member.
  if (ProcessorHasAvx2() && std::min(job.image.width, job.outputs.front().width) >= kMinAvx2Width) return &kAvx2Path;
  if (ProcessorHasSse() && job.image.width >= kMinSseWidth) return &kSsePath;
  return nullptr;
}

}  // namespace

void ComputeMultiModelScoreMaps(const MultiModelJob& job, Evaluation evaluation, MultiModelMapMode mode) {
  // Needed although the members check for themselves, because the choice of path already reads the
  // first model.
  if (job.models.empty()) return;
  if (const VectorPath* path = ChooseVectorPath(job, mode)) {
    const ModelSize size = job.models.front().pixelCount <= kMaxSmallPixels ? ModelSize::kSmall : ModelSize::kLarge;
    // The vector members serve only one map for each model, where the generic member prunes nothing. Were they to
    // prune, a peak below a row of zeros would be lost on some processors and kept on others.
    MultiModelScoreMapsVector(job, *path, size, Evaluation::kFull);
  } else {
    MultiModelScoreMapsGeneric(job, evaluation, mode);
  }
}

void MultiModelScoreMapsGenericA(const MultiModelJob& job, MultiModelMapMode mode) {
  MultiModelScoreMapsGeneric(job, Evaluation::kFull, mode);
}
void MultiModelScoreMapsGenericB(const MultiModelJob& job, MultiModelMapMode mode) {
  // With kPerModel this writes the same maps as the A member, since ScoreEachModel takes no
  // evaluation.
  MultiModelScoreMapsGeneric(job, Evaluation::kPruned, mode);
}

// The vector members from here on bypass ChooseVectorPath, so the caller must make sure of the
// processor's features, the widths and, for the Small ones, the pixel limit. An empty list or a
// model that does not fit still writes nothing.
void MultiModelScoreMapsSseSmallA(const MultiModelJob& job) { MultiModelScoreMapsSseSmall(job, Evaluation::kFull); }
void MultiModelScoreMapsSseSmallB(const MultiModelJob& job) { MultiModelScoreMapsSseSmall(job, Evaluation::kPruned); }
void MultiModelScoreMapsSseLargeA(const MultiModelJob& job) { MultiModelScoreMapsSseLarge(job, Evaluation::kFull); }
void MultiModelScoreMapsSseLargeB(const MultiModelJob& job) { MultiModelScoreMapsSseLarge(job, Evaluation::kPruned); }
void MultiModelScoreMapsAvx2SmallA(const MultiModelJob& job) {
  MultiModelScoreMapsVector(job, kAvx2Path, ModelSize::kSmall, Evaluation::kFull);
}
void MultiModelScoreMapsAvx2SmallB(const MultiModelJob& job) {
  MultiModelScoreMapsVector(job, kAvx2Path, ModelSize::kSmall, Evaluation::kPruned);
}
void MultiModelScoreMapsAvx2LargeA(const MultiModelJob& job) {
  MultiModelScoreMapsVector(job, kAvx2Path, ModelSize::kLarge, Evaluation::kFull);
}
// Large members also accept small models, since the wider sums hold them too.
void MultiModelScoreMapsAvx2LargeB(const MultiModelJob& job) {
  MultiModelScoreMapsVector(job, kAvx2Path, ModelSize::kLarge, Evaluation::kPruned);
}

}  // namespace kov::pat
