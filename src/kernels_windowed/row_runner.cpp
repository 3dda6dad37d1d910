/*
 * Scores a worker's rows by having the job's kernel sum up one position, turning the sums into a
 * score in double and narrowing that to the map's element. The scorer and the placement are set up
 * once per worker, and only the image pointer moves between positions. Each worker writes just its
 * own rows, so no locking is needed.
 */
#include "kernels_windowed/row_runner.h"

#include <cmath>
#include <type_traits>

#include "host/host_api.h"

namespace kov::pat {
namespace {

class PositionScorer {
 public:
  // Squared scores carry the scale inside the model's term. With T = 200 and scale 100 the factor
  // is 2; a numerator of 10 and an image term of 5 then give 100 / 10 = 10, which is r * r = 0.1
  // times 100.
  PositionScorer(const WindowedModelView& model, ScoreKind kind, ScoreSubKind subKind, double scale)
      : kind_(kind),
        subKind_(subKind),
        scale_(scale),
        pixelCount_(static_cast<double>(model.pixelCount)),
        modelSum_(model.modelSum),
        modelFactor_(kind == ScoreKind::kNormalized && IsSquared(subKind) ? model.modelTerm / scale : model.modelTerm) {
  }

  double Score(const SinglePositionSums& sums) const {
    if (kind_ == ScoreKind::kMeanDifference) return std::abs(sums.difference) / pixelCount_;
    const double numerator = pixelCount_ * sums.s12 - sums.s1 * modelSum_;
    if (kind_ == ScoreKind::kCovariance) return numerator;
    return Normalize(numerator, (pixelCount_ * sums.s2 - sums.s1 * sums.s1) * modelFactor_);
  }

 private:
  double Normalize(double numerator, double denominator) const {
    // Tested before dividing, so a flat window or model scores 0. The negated comparison also
    // turns a NaN numerator into 0 for the positive-only kinds.
    if (denominator == 0 || (IsPositiveOnly(subKind_) && !(numerator > 0))) return 0;
    return IsSquared(subKind_) ? numerator * numerator / denominator : numerator * scale_ / std::sqrt(denominator);
  }

  ScoreKind kind_;
  ScoreSubKind subKind_;
  double scale_;
  double pixelCount_;
  double modelSum_;
  double modelFactor_;
};

template <ScoreElement Element>
Element Narrow(double score) {
  if constexpr (std::is_same_v<Element, float>) return static_cast<float>(score);
  // Passes through a signed integer so that negative scores wrap: -2.7 becomes -2 and is stored as
  // 65534.
  return static_cast<uint16_t>(Truncate<int32_t>(score));
}

template <ScoreElement Element>
void RunScoreRows(const RowRunnerJob<Element>& job, int64_t worker) {
  const PositionScorer scorer(job.model, job.kind, job.subKind, std::is_same_v<Element, float> ? 1.0 : job.scale);
  const ImageView mask = job.mask.value_or(ImageView{});
  Placement placement{.imagePitch = job.image.pitch,
                      .model = job.model.data,
                      .modelPitch = job.model.pitch,
                      .mask = mask.data,
                      .maskPitch = mask.pitch,
                      .width = job.model.width,
                      .height = job.model.height};
  const Share share = RowRunnerShare(job.region.rows, job.step, job.workerCount, worker);
  for (int64_t y = share.first; y < share.first + share.count; ++y) {
    // Visits every column and row even at step 2; the step only affects the row shares here.
    for (int64_t x = 0; x < job.region.columns; ++x) {
      placement.image = &job.image.At(x, y);
      job.result.At(x, y) = Narrow<Element>(scorer.Score(job.kernel(placement)));
    }
  }
}

}  // namespace

void RunScoreRowsU16(const RowRunnerJob<uint16_t>& job, int64_t worker) { RunScoreRows(job, worker); }
void RunScoreRowsFloat(const RowRunnerJob<float>& job, int64_t worker) { RunScoreRows(job, worker); }

}  // namespace kov::pat
