// The score maps of several models of one size over one image. The window sums are shared by all models. Everything
// runs on the caller's thread.
#pragma once

#include <cstdint>
#include <span>

#include "kernels/views.h"

namespace kov::pat {

// kImageReadSlack readable bytes follow its last pixel.
using ScoreMapImage = ImageView;

// A model without don't-care pixels. All models of one call have the same size.
struct ScoreMapModelRecord {
  ImageView pixels;
  int64_t pixelCount = 0;  // N
  double sum = 0;          // Sy
  double modelTerm = 0;    // N * sum of squares - Sy^2
};

// At least (image width - model width + 1) x (image height - model height + 1), padded as kMapRowGroup says.
using ScoreMapOutputRecord = ScoreMap;

struct MultiModelJob {
  ScoreMapImage image;
  std::span<const ScoreMapModelRecord> models;
  std::span<const ScoreMapOutputRecord> outputs;
};

// Any other value writes nothing.
enum class MultiModelMapMode : int64_t {
  kPerModel = 0,           // one map for each model
  kBestScore = 1,          // the first map receives the best score of all models
  kBestScoreAndIndex = 2,  // and the second the index of the first model that reached it
};

// Picks a member by the processor's feature word, the sizes and the mode. A model larger than the image writes nothing.
// One map for each model is scored at every position whatever the evaluation, so that every processor gives the same
// maps; pruning applies to the best-score modes, which the generic members alone serve.
void ComputeMultiModelScoreMaps(const MultiModelJob& job, Evaluation evaluation, MultiModelMapMode mode);

// The A members evaluate every position, the B members prune.
//
// The generic members round halves up. B prunes only in the two best-score modes: below a zero, and right of one.
void MultiModelScoreMapsGenericA(const MultiModelJob& job, MultiModelMapMode mode);
void MultiModelScoreMapsGenericB(const MultiModelJob& job, MultiModelMapMode mode);

// The vector members write one map for each model and round to nearest, whatever the caller's rounding mode. B prunes
// groups of 4 (AVX2: of 16, then of 4) below as many zeros. The Small members are for at most 65536 model pixels.
void MultiModelScoreMapsSseSmallA(const MultiModelJob& job);
void MultiModelScoreMapsSseSmallB(const MultiModelJob& job);
void MultiModelScoreMapsSseLargeA(const MultiModelJob& job);
void MultiModelScoreMapsSseLargeB(const MultiModelJob& job);
void MultiModelScoreMapsAvx2SmallA(const MultiModelJob& job);
void MultiModelScoreMapsAvx2SmallB(const MultiModelJob& job);
void MultiModelScoreMapsAvx2LargeA(const MultiModelJob& job);
void MultiModelScoreMapsAvx2LargeB(const MultiModelJob& job);

}  // namespace kov::pat
