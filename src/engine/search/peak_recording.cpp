#include "engine/search/peak_recording.h"

#include "engine/search/promotion.h"
#include "engine/search/sub_pixel.h"

namespace kov::pat {
namespace {

// How a new peak must score, as a multiple of a near candidate's score, to be dropped or to take its place.
struct MergeRule {
  double absorbedUpTo;
  double replacesAbove;
};
constexpr MergeRule kFinalRule = {1, 1};
// Above the last level the scores are rough, so two near peaks that score alike both go on.
constexpr MergeRule kIntermediateRule = {0.8, 1.2};

// Neither field is set when the peak stands for a new place.
struct Merge {
  bool isAbsorbed = false;
  CandidateRecord* replaces = nullptr;
};

Merge MergePeak(const ScoredBox& scores, const CandidateRecord& peak, MergeRule rule, CandidateList& list) {
  for (CandidateRecord& other : list.candidates) {
    if (other.modelIndex != peak.modelIndex) continue;
    const Point2D distance = scores.search.plan.DistancesAlongPattern(other.peak, peak.peak);
    if (distance.x > static_cast<double>(scores.margins.width)) continue;
    if (distance.y > static_cast<double>(scores.margins.height)) continue;
    if (peak.peakScore <= rule.absorbedUpTo * other.peakScore) return {.isAbsorbed = true};
    if (peak.peakScore > rule.replacesAbove * other.peakScore) return {.replaces = &other};
  }
  return {};
}

Merge MergePeakFinal(const ScoredBox& scores, const CandidateRecord& peak, CandidateList& list) {
  return MergePeak(scores, peak, kFinalRule, list);
}

Merge MergePeakIntermediate(const ScoredBox& scores, const CandidateRecord& peak, CandidateList& list) {
  return MergePeak(scores, peak, kIntermediateRule, list);
}

// Retires the near candidates that the peak beats, up to the first that absorbs it; returns whether one does.
bool MergeClimbPeak(const ScoredBox& scores, const CandidateRecord& peak, CandidateList& list) {
  for (CandidateRecord& other : list.candidates) {
    if (other.modelIndex != peak.modelIndex) continue;
    const Point2D distance = scores.search.plan.DistancesAlongPattern(other.peak, peak.peak);
    const bool isSamePlace = distance == Point2D{};
    const bool isNear = distance.x < static_cast<double>(scores.margins.width) &&
                        distance.y < static_cast<double>(scores.margins.height);
    if (!isSamePlace && !isNear) continue;
    // A converged climb has scored all neighbours of its peak, so it is refined better.
    const bool isBetterClimb = isSamePlace && peak.climbConverged && !other.climbConverged;
    if (!isBetterClimb && peak.peakScore <= other.peakScore) return true;
    list.Retire(other, scores.Params());
  }
  return false;
}

}  // namespace

CandidateRecord ScoredBox::CandidateAt(const MapPeak& peak) const {
  const int64_t x = origin.x + peak.x;
  const int64_t y = origin.y + peak.y;
  const Point2D position = {static_cast<double>(x), static_cast<double>(y)};
  const double score = ScoreInPercent(peak.score);
  return {.box = {x - kCandidateReach, y - kCandidateReach, x + kCandidateReach, y + kCandidateReach},
          .position = position,
          .score = score,
          .peak = position,
          .peakScore = score,
          .topPeak = level == search.plan.top ? position : topPeak,
          .modelIndex = modelIndex};
}

LevelPlacement ScoredBox::Placement() const {
  // Scores that come without a target, as a map alone, have nothing to overhang.
  if (level > search.target.TopLevel()) return {};
  const ImageView& target = search.target.levels[level].pixels;
  const LevelRecord& model = search.ModelLevel(modelIndex, level);
  // Pixels that do not count may lie beyond the edge.
  const PixelRect cared = CaredArea(model);
  const LevelParams& params = Params();
  const int64_t left = params.referenceX - cared.x - origin.x;
  const int64_t top = params.referenceY - cared.y - origin.y;
  return {.inside = {left, top, left + target.width - cared.width, top + target.height - cared.height},
          .target = target,
          .model = model.Pixels(),
          .careMask = model.CareMask(),
          .modelAtFirstElement = {origin.x - params.referenceX, origin.y - params.referenceY},
          .fitsInnerPart = params.finalLevel != 0,
          .isFullSize = level == 0,
          .pathFlags = search.options.pathFlags,
          .kept = kept};
}

CandidateRecord ScoredBox::RefinedCandidateAt(const MapPeak& peak) const {
  CandidateRecord candidate = CandidateAt(peak);
  if (Params().subPixel != 0) RefineSubPixel(map, peak.x, peak.y, LeastScore(), candidate, Placement());
  return candidate;
}

bool CheckCandidatePosition(const ScoredBox& scores, const MapPeak& peak) {
  const RegionMapping* region = scores.search.options.positionCheck;
  if (region == nullptr) return true;
  CandidateRecord candidate = scores.RefinedCandidateAt(peak);
  PromoteToFullSize(scores.search, scores.level, candidate);
  return region->MapsIntoImage(candidate.position);
}

void RecordPeak(const ScoredBox& scores, const MapPeak& peak, CandidateList& list) {
  if (!CheckCandidatePosition(scores, peak)) return;
  const LevelParams& params = scores.Params();
  const CandidateRecord unrefined = scores.CandidateAt(peak);
  if (unrefined.score < params.minScoreKept) {
    list.Reject(unrefined);
    return;
  }
  const Merge merge = (params.finalLevel != 0 ? MergePeakFinal : MergePeakIntermediate)(scores, unrefined, list);
  if (merge.isAbsorbed) {
    list.Reject(unrefined);
  } else if (merge.replaces != nullptr) {
    list.Replace(*merge.replaces, scores.RefinedCandidateAt(peak), params);
  } else {
    list.Add(scores.RefinedCandidateAt(peak), params);
  }
}

void RecordPeakForModel(const ScoredBox& scores, const MapPeak& peak, bool climbConverged, CandidateList& list) {
  if (!CheckCandidatePosition(scores, peak)) return;
  const LevelParams& params = scores.Params();
  CandidateRecord candidate = scores.CandidateAt(peak);
  candidate.climbConverged = climbConverged;
  if (candidate.score < params.minScoreKept || MergeClimbPeak(scores, candidate, list)) {
    list.Reject(candidate);
    return;
  }
  if (params.subPixel != 0)
    RefineSubPixel(scores.map, peak.x, peak.y, scores.LeastScore(), candidate, scores.Placement());
  list.Add(candidate, params);
}

}  // namespace kov::pat
