#include "engine/search/occurrences.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/search/position_scorer.h"
#include "engine/search/promotion.h"
#include "engine/search/search_area.h"

namespace kov::pat {
namespace {

bool IsRetired(const CandidateRecord& candidate) { return candidate.state == CandidateState::kRetired; }

Point2D MapToImage(const SearchContext& search, Point2D point) {
  const RegionMapping* mapping = search.options.resultMapping;
  return mapping != nullptr ? mapping->MapPoint(point) : point;
}

// Takes a candidate at full size.
void AddOccurrence(const SearchContext& search, const CandidateRecord& candidate, ResultRecord& result) {
  const ModelRecord& model = search.FirstModel();
  const Point2D reference =
      MapToImage(search, {candidate.position.x + model.referenceX - static_cast<double>(CentrePixel(model.sizeX)),
                          candidate.position.y + model.referenceY - static_cast<double>(CentrePixel(model.sizeY))});
  OccurrenceRecord occurrence = MakeOccurrence(model.handle, candidate.score, reference.x, reference.y);
  occurrence.modelIndex = static_cast<double>(candidate.modelIndex);
  result.occurrences.Append(occurrence);
  ++result.foundCount;
}

// Gives the last occurrence the sums behind its score, which are those at its peak of the last level.
Status AddSums(const SearchContext& search, const CandidateRecord& candidate, ResultRecord& result) {
  const int last = search.plan.last;
  const LevelRecord& model = search.ModelLevel(candidate.modelIndex, last);
  const LevelPlan& plan = search.plan.levels[last];
  const bool skipsPixels = plan.params.stepX == 2;
  result.occurrenceModelSums.Append(skipsPixels ? model.sum2 : model.sum1);
  result.occurrenceModelSumSqs.Append(skipsPixels ? model.sumSq2 : model.sumSq1);
  result.occurrenceModelCounts.Append(skipsPixels ? model.pixelCount2 : model.pixelCount1);

  const int64_t x = Truncate(candidate.peak.x);
  const int64_t y = Truncate(candidate.peak.y);
  SearchArea area;
  if (const Status status = ExtractSearchArea(search, last, {x, y, x, y}, area); Failed(status)) return status;
  const PositionSums sums = PositionScorer(area.pixels, model, plan, search.options.pathFlags).SumsAt(0, 0);
  OccurrenceRecord& occurrence = result.occurrences.Last();
  occurrence.targetSum = static_cast<double>(sums.s1);
  occurrence.targetSumSq = static_cast<double>(sums.s2);
  occurrence.targetCrossSum = static_cast<double>(sums.s12);
  return Status::kOk;
}

// Retires the candidates after the given one that lie within the first model's margins of it.
void SuppressNeighbours(const SearchContext& search, int64_t index, CandidateList& list) {
  const ModelRecord& model = search.FirstModel();
  const PixelSize margins = MarginFromPercent(model, {model.sizeX, model.sizeY});
  for (int64_t later = index + 1; later < list.candidates.Count(); ++later) {
    CandidateRecord& other = list.candidates[later];
    const Point2D distance = search.plan.DistancesAlongPattern(other.position, list.candidates[index].position);
    if (IsWithinTolerance(distance, margins)) other.state = CandidateState::kRetired;
  }
}

// Takes a sorted list at full size.
Status ReportCandidates(const SearchContext& search, CandidateList& list, ResultRecord& result) {
  const SearchPlan& plan = search.plan;
  const bool wantsAll = plan.number == kAllOccurrences;
  for (int64_t index = 0; index < list.candidates.Count() && (wantsAll || result.foundCount < plan.number); ++index) {
    const CandidateRecord& candidate = list.candidates[index];
    if (IsRetired(candidate)) continue;
    if (plan.acceptance > candidate.score) break;
    if (result.foundCount == result.numberWanted) return wantsAll ? Status::kInvalidParameter : Status::kOk;
    AddOccurrence(search, candidate, result);
    if (plan.kind == SearchKind::kPooled) {
      SuppressNeighbours(search, index, list);
    } else if (result.keepSums) {
      if (const Status status = AddSums(search, candidate, result); Failed(status)) return status;
    }
  }
  return Status::kOk;
}

void NoteRunnerUp(const SearchContext& search, const CandidateList& list, ResultRecord& result) {
  CandidateRecord runnerUp = list.bestRejected;
  if (result.foundCount < list.candidates.Count()) {
    runnerUp = list.candidates[result.foundCount];
  } else if (!list.candidates.IsEmpty() && runnerUp.score > 0) {
    PromoteToFullSize(search, search.plan.last, runnerUp);
  } else {
    result.nextScore = result.nextX = result.nextY = 0;
    result.nextLevel = 0;
    return;
  }
  const Point2D position = MapToImage(search, runnerUp.position);
  result.nextScore = runnerUp.score;
  result.nextLevel = search.plan.last;
  result.nextX = position.x;
  result.nextY = position.y;
}

// Keeps each position at most `reach` pixels beyond the places where the model's cared pixels lie wholly inside the
// target; where `onlyPeaksThatFit`, only that of a candidate whose model fitted its level at the peak.
void KeepModelsNearInside(const SearchContext& search, CandidateList& list, double reach, bool onlyPeaksThatFit) {
  const ImageView& target = search.target.levels[0].pixels;
  const LevelParams& params = search.plan.levels[0].params;
  for (CandidateRecord& candidate : list.candidates) {
    if (onlyPeaksThatFit && !candidate.peakFits) continue;
    const PixelRect cared = CaredArea(search.ModelLevel(candidate.modelIndex, 0));
    const auto near = [reach](double& position, int64_t centre, int64_t first, int64_t extent, int64_t size) {
      const auto lowest = static_cast<double>(centre - first);
      const double highest = std::max(lowest, static_cast<double>(size - extent) + lowest);
      position = std::clamp(position, lowest - reach, highest + reach);
    };
    near(candidate.position.x, params.referenceX, cared.x, cared.width, target.width);
    near(candidate.position.y, params.referenceY, cared.y, cared.height, target.height);
  }
}

// Where the model must stay inside the target, a position carried down from a coarser level, or moved by its sub-pixel
// fit, may still put it a little beyond the edge; it is kept where the model's cared pixels lie inside. Otherwise an
// unturned model whose peak lay where it fits its last level is reported at most one pixel beyond the last place where
// it fits the target: the sub-pixel fit moves it no further, but a reduced last level, whose positions fall between
// those of the full size, put copies flush with the edge up to two and a half pixels beyond. A peak that lay further
// out, where the model's own outer pixels match the black beyond the edge, stays where it is.
void CarryToFullSize(const SearchContext& search, CandidateList& list) {
  constexpr double kFurthestBeyond = 1;
  PromoteCandidateList(search, search.plan.last, list);
  if (search.plan.keepsModelInside) {
    KeepModelsNearInside(search, list, 0, false);
  } else if (!search.plan.isTurned) {
    KeepModelsNearInside(search, list, kFurthestBeyond, true);
  }
}

// Takes a list at full size.
Status FillResult(const SearchContext& search, CandidateList& list, ResultRecord& result) {
  list.SortByScore();
  const Status status = ReportCandidates(search, list, result);
  NoteRunnerUp(search, list, result);
  result.topLevelUsed = search.plan.top;
  result.lastLevelUsed = search.plan.last;
  return status;
}

// The least distance of two occurrences along the pattern's axes: the margins' share of the model's size.
Point2D OccurrenceMargins(const ModelRecord& model) {
  const auto share = [](int64_t size, int16_t percent) {
    return static_cast<double>(size) * static_cast<double>(percent >= 0 ? percent : kDefaultMarginPercent) / 100;
  };
  return {share(model.sizeX, model.settings.marginX), share(model.sizeY, model.settings.marginY)};
}

// Candidates of the last level that come from different peaks of a level above may still have climbed to one place,
// and the peaks of a whole map are cleared only half the margins round each other. Each candidate at full size
// retires the weaker ones that lie nearer than the margins, so that occurrences keep them apart.
void MergeNearCandidates(const SearchContext& search, CandidateList& list) {
  // Two copies exactly the margins apart stay apart, whatever the rounding of their sub-pixel positions.
  constexpr double kRounding = 1e-9;
  const Point2D margins = OccurrenceMargins(search.FirstModel());
  const auto isNear = [&](const CandidateRecord& a, const CandidateRecord& b) {
    const Point2D distance = search.plan.DistancesAlongPattern(a.position, b.position);
    return distance.x + kRounding < margins.x && distance.y + kRounding < margins.y;
  };
  // A candidate is retired when one that was kept before it lies near it. Whatever the pattern's angle, a near one
  // lies less than the diagonal of the margins away along x.
  const double reach = std::hypot(margins.x, margins.y);
  list.SortByScore();
  std::vector<const CandidateRecord*> kept;  // by x
  const auto byX = [](const CandidateRecord* candidate, double x) { return candidate->position.x < x; };
  for (CandidateRecord& candidate : list.candidates) {
    if (IsRetired(candidate)) continue;
    const double x = candidate.position.x;
    const auto first = std::lower_bound(kept.begin(), kept.end(), x - reach, byX);
    const auto end = std::lower_bound(first, kept.end(), x + reach, byX);
    if (std::any_of(first, end, [&](const CandidateRecord* other) { return isNear(*other, candidate); })) {
      candidate.state = CandidateState::kRetired;
    } else {
      kept.insert(std::lower_bound(first, kept.end(), x, byX), &candidate);
    }
  }
}

}  // namespace

Status FinishCandidates(const SearchContext& search, CandidateList& list, ResultRecord& result) {
  CarryToFullSize(search, list);
  MergeNearCandidates(search, list);
  DynArray<CandidateRecord>& candidates = list.candidates;
  candidates.RemoveLast(candidates.end() - std::remove_if(candidates.begin(), candidates.end(), IsRetired));
  return FillResult(search, list, result);
}

Status FinishPooledCandidates(const SearchContext& search, CandidateList& list, ResultRecord& result) {
  CarryToFullSize(search, list);
  return FillResult(search, list, result);
}

}  // namespace kov::pat
