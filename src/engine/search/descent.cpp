#include "engine/search/descent.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/model/level_record.h"
#include "engine/search/climb.h"
#include "engine/search/promotion.h"
#include "engine/search/search_area.h"

namespace kov::pat {
namespace {

void ActivateNearDuplicates(CandidateList& list, int64_t index, int64_t maxDuplicates) {
  for (int64_t later = index + 1; later < list.candidates.Count() && maxDuplicates > 0; ++later) {
    CandidateRecord& other = list.candidates[later];
    if (other.state != CandidateState::kNew || !IsNearDuplicate(list.candidates[index], other)) continue;
    other.state = CandidateState::kToSearch;
    --maxDuplicates;
  }
}

// The element of the box's score map that lies nearest to a position.
PixelPoint NearestElement(const PositionBox& box, Point2D position) {
  const auto nearest = [](double coordinate, int64_t first, int64_t count) {
    return std::clamp<int64_t>(Truncate(coordinate - static_cast<double>(first) + 0.5), 0, count - 1);
  };
  return {nearest(position.x, box.x0, box.Width()), nearest(position.y, box.y0, box.Height())};
}

// Where a second climb may start: the candidate's position, but no further than one element beyond the positions at
// which the model's cared pixels lie wholly inside the level, so that the first neighbourhood holds one of them. The
// level above can put a copy flush with the far edge more than an element beyond it, where the model overhangs into
// the black and nothing that it scores leads back to the copy. At the last level, a candidate that lies less than
// kDrawnToTheEnd elements inside the first or the last of those positions is drawn to it: at the level above, the
// neighbour that overhung scored the black beyond the edge and moved a copy flush with the edge inward, and a climb
// from there can settle on a lesser top beside the copy.
//
// Above the last level, where the model lies wholly inside the level at no more than kFewPlacesInside positions, those
// positions are kept too. A target barely larger than the model has that few, and most positions of its levels
// overhang: a copy flush with an edge scores less at a reduced level where a neighbouring position takes in black, and
// the level above can put the candidate beyond it, where its climb ends on a lesser top that overhangs.
struct SecondStart {
  Point2D position;
  bool isDrawnToTheEnd = false;
  std::optional<PositionBox> fewPlaces;
};

constexpr int64_t kFewPlacesInside = 16;

SecondStart NearInside(const SearchContext& search, int level, const CandidateRecord& candidate) {
  constexpr double kDrawnToTheEnd = 3;
  const ImageView& target = search.target.levels[level].pixels;
  const LevelRecord& model = search.ModelLevel(candidate.modelIndex, level);
  const LevelParams& params = search.plan.levels[level].params;
  const PixelRect cared = CaredArea(model);
  const bool drawsToTheEnd = level == search.plan.last;
  bool isDrawn = false;
  const auto near = [&](double position, int64_t first, int64_t extent, int64_t size) {
    const auto lowest = static_cast<double>(first - 1);
    const double highest = std::max(lowest, static_cast<double>(size - extent + 2) + lowest);
    const double kept = std::clamp(position, lowest, highest);
    // The ends lie one element inside those two, where the model fits at all.
    if (!drawsToTheEnd || highest - lowest < 2) return kept;
    const double end = position <= lowest + kDrawnToTheEnd    ? lowest + 1
                       : position >= highest - kDrawnToTheEnd ? highest - 1
                                                              : kept;
    const bool isInRange = position >= lowest && position <= highest;
    if (!isInRange || end == kept) return kept;
    isDrawn = true;
    return end;
  };
  const Point2D position = {near(candidate.position.x, params.referenceX - cared.x, cared.width, target.width),
                            near(candidate.position.y, params.referenceY - cared.y, cared.height, target.height)};
  const PositionBox inside = {params.referenceX - cared.x, params.referenceY - cared.y,
                              params.referenceX - cared.x + target.width - cared.width,
                              params.referenceY - cared.y + target.height - cared.height};
  const auto places = [](int64_t first, int64_t last) { return std::max<int64_t>(last - first + 1, 0); };
  const int64_t count = places(inside.x0, inside.x1) * places(inside.y0, inside.y1);
  const bool isFew = level != search.plan.last && count > 0 && count <= kFewPlacesInside;
  return {position, isDrawn, isFew ? std::optional(inside) : std::nullopt};
}

// Whether the position rounds to an element of the box.
bool Contains(const PositionBox& box, Point2D position) {
  constexpr double kHalf = 0.5;
  return position.x >= static_cast<double>(box.x0) - kHalf && position.x < static_cast<double>(box.x1) + kHalf &&
         position.y >= static_cast<double>(box.y0) - kHalf && position.y < static_cast<double>(box.y1) + kHalf;
}

// A climb starts where the candidate lies: a copy that overhangs an edge has its peak there, and a candidate that the
// level above placed beside a copy climbs to it. Where the candidate lies more than an element beyond the positions at
// which the model fits, and its box reaches back to them, a second climb starts from the nearest of them, since a copy
// flush with the edge may lie there, and the climb that reaches the higher peak wins. A start drawn to the end of
// those positions is climbed from only where the first climb ends below kDrawnClimbBelow: a climb that ends higher
// stands on the copy or a close look-alike. The few places at which the model fits, where they lie in the box, go
// with the starts. A turned model climbs only from where the candidate lies.
ClimbStartList ClimbStarts(const PositionBox& box, Point2D position, const SecondStart& near) {
  constexpr double kDrawnClimbBelow = 90;
  ClimbStartList starts = {{NearestElement(box, position)}, 1};
  const PixelPoint second = NearestElement(box, near.position);
  if (second != starts.points[0] && Contains(box, near.position)) starts.points[starts.count++] = second;
  if (near.isDrawnToTheEnd) starts.secondOnlyBelow = kDrawnClimbBelow;
  if (near.fewPlaces) {
    const PositionBox& few = *near.fewPlaces;
    const PositionBox inBox = {std::max(few.x0, box.x0) - box.x0, std::max(few.y0, box.y0) - box.y0,
                               std::min(few.x1, box.x1) - box.x0, std::min(few.y1, box.y1) - box.y0};
    if (inBox.x0 <= inBox.x1 && inBox.y0 <= inBox.y1) starts.fewPlaces = inBox;
  }
  return starts;
}

// The room for the window sums of a box that a climb scans whole, which the search keeps for all its boxes.
Status EnsureClimbSums(SearchWorkspace& workspace) {
  Status status = Status::kOk;
  if (!workspace.climbSums.squares.IsAllocated()) {
    AllocWindowSums(workspace.climbSums, kMaxClimbBoxSide, kMaxClimbBoxSide, status);
  }
  return status;
}

// Takes a candidate of the level above.
Status SearchAroundCandidate(const SearchContext& search, int level, CandidateRecord candidate, CandidateList& to) {
  PromoteCandidate(search, candidate.modelIndex, level, candidate);
  SearchArea area;
  if (const Status status = ExtractSearchArea(search, level, candidate.box, area); Failed(status) || area.IsEmpty()) {
    return status;
  }

  if (const Status status = EnsureClimbSums(search.workspace); Failed(status)) return status;
  std::array<uint16_t, kMaxClimbBoxSide * kMaxClimbBoxSide> elements;
  elements.fill(static_cast<uint16_t>(kNotScored));
  const ScoreMap map = {elements.data(), area.box.Width(), area.box.Height(), kMaxClimbBoxSide};
  const LevelRecord& model = search.ModelLevel(candidate.modelIndex, level);
  // The last level keeps the sums of what it scores, from which the fit beside an edge takes those of a large model's
  // inner part.
  std::array<KeptSums::Sums, kMaxClimbBoxSide * kMaxClimbBoxSide> keptSums;
  std::array<uint8_t, kMaxClimbBoxSide * kMaxClimbBoxSide> isKept;
  std::optional<KeptSums> kept;
  if (level == search.plan.last && KeepsWholeSums(model, search.plan.levels[level].params)) {
    isKept.fill(0);
    kept = {.sums = {keptSums.data(), map.width, map.height, kMaxClimbBoxSide},
            .isKept = {isKept.data(), map.width, map.height, kMaxClimbBoxSide},
            .area = area.pixels};
  }
  const KeptSums* keptSumsOfBox = kept ? &*kept : nullptr;
  const PositionScorer scorer(area.pixels, model, search.plan.levels[level], search.options.pathFlags, nullptr,
                              keptSumsOfBox);
  const ScoredBox scores = {.search = search,
                            .level = level,
                            .modelIndex = candidate.modelIndex,
                            .map = map,
                            .origin = {area.box.x0, area.box.y0},
                            .margins = search.Margins(model),
                            .topPeak = candidate.topPeak,
                            .kept = keptSumsOfBox};
  const auto climb = search.plan.thorough ? ClimbThoroughly : ClimbToPeak;
  // The places where a turned model fits are not those of the unturned box that NearInside measures.
  const SecondStart near =
      search.plan.isTurned ? SecondStart{candidate.position} : NearInside(search, level, candidate);
  climb(scorer, scores, ClimbStarts(area.box, candidate.position, near), to);
  return Status::kOk;
}

// Chooses the candidates that this pass carries from the level above to `level`.
bool ChooseCandidates(const SearchPlan& plan, CandidateLists& lists, int level) {
  CandidateList& above = lists[level + 1];
  const int64_t missing =
      plan.number == kAllOccurrences ? above.candidates.Count() : plan.number - lists[plan.last].certaintyCount;
  return ReactivateCandidates(above, missing, plan.kind == SearchKind::kPooled ? kMaxNearDuplicates : 0);
}

bool IsDescendantOf(const CandidateRecord& candidate, const CandidateRecord& top) {
  return candidate.modelIndex == top.modelIndex && candidate.topPeak == top.peak;
}

// Whether a candidate of the top level was carried down and led to no candidate of the last level that reaches the
// acceptance score.
bool HasFailed(const CandidateRecord& top, const CandidateList& last, double acceptance) {
  if (top.state != CandidateState::kSearched) return false;
  return std::ranges::none_of(last.candidates, [&](const CandidateRecord& candidate) {
    return candidate.state != CandidateState::kRetired && candidate.score >= acceptance &&
           IsDescendantOf(candidate, top);
  });
}

bool MissesOccurrences(const SearchPlan& plan, const CandidateList& last) {
  return plan.number != kAllOccurrences && last.acceptanceCount < plan.number;
}

// A candidate of the top level clears a neighbourhood as large as the margins, but its descent looks only in its own
// box, so a weaker peak that it cleared beyond that box may be the occurrence. When the search still misses
// occurrences, the peaks cleared by a candidate whose descent failed become new candidates of the top level, best
// first. Returns whether there were any.
bool GiveWayToClearedPeaks(const SearchPlan& plan, CandidateLists& lists) {
  CandidateList& top = lists[plan.top];
  const CandidateList& last = lists[plan.last];
  if (top.cleared.IsEmpty() || !MissesOccurrences(plan, last)) return false;

  const double acceptance = plan.levels[plan.last].params.acceptance;
  // There are many more cleared peaks than candidates of the top level, and they come in runs of one clearer: each
  // clearer is looked up once for a run, and judged once.
  enum class Verdict : uint8_t { kUnknown, kFailed, kNotFailed };
  std::vector<Verdict> verdicts(top.candidates.Count(), Verdict::kUnknown);
  CandidateRecord previous;
  const CandidateRecord* clearer = nullptr;
  const auto clearerHasFailed = [&](const CandidateRecord& peak) {
    if (clearer == nullptr || !IsDescendantOf(peak, previous)) {
      const auto found = std::ranges::find_if(
          top.candidates, [&](const CandidateRecord& candidate) { return IsDescendantOf(peak, candidate); });
      clearer = found == top.candidates.end() ? nullptr : found;
      previous.modelIndex = peak.modelIndex;
      previous.peak = peak.topPeak;
    }
    if (clearer == nullptr) return false;
    Verdict& verdict = verdicts[clearer - top.candidates.begin()];
    if (verdict == Verdict::kUnknown) {
      verdict = HasFailed(*clearer, last, acceptance) ? Verdict::kFailed : Verdict::kNotFailed;
    }
    return verdict == Verdict::kFailed;
  };
  // The peaks that wait for a later pass keep their order, in place.
  CandidateList admitted;
  int64_t waiting = 0;
  for (const CandidateRecord& peak : top.cleared) {
    if (!clearerHasFailed(peak)) {
      if (&peak != &top.cleared[waiting]) top.cleared[waiting] = peak;
      ++waiting;
      continue;
    }
    admitted.candidates.Append(peak);
    admitted.candidates.Last().topPeak = peak.peak;
  }
  top.cleared.RemoveLast(top.cleared.Count() - waiting);
  admitted.SortByScore();
  for (const CandidateRecord& peak : admitted.candidates) top.Add(peak, plan.levels[plan.top].params);
  return !admitted.candidates.IsEmpty();
}

}  // namespace

bool ReactivateCandidates(CandidateList& list, int64_t count, int64_t maxDuplicates) {
  int64_t activated = 0;
  for (int64_t index = 0; index < list.candidates.Count() && activated < count; ++index) {
    if (list.candidates[index].state != CandidateState::kNew) continue;
    list.candidates[index].state = CandidateState::kToSearch;
    ActivateNearDuplicates(list, index, maxDuplicates);
    ++activated;
  }
  return activated > 0;
}

Status SearchPyramidLevel(const SearchContext& search, int level, CandidateList& from, CandidateList& to) {
  for (CandidateRecord& candidate : from.candidates) {
    if (candidate.state != CandidateState::kToSearch) continue;
    candidate.state = CandidateState::kSearched;
    if (const Status status = SearchAroundCandidate(search, level, candidate, to); Failed(status)) return status;
  }
  return Status::kOk;
}

Status Descend(const SearchContext& search, CandidateLists& lists) {
  const SearchPlan& plan = search.plan;
  for (bool madeProgress = true; madeProgress;) {
    madeProgress = false;
    for (int level = plan.top - 1; level >= plan.last && ChooseCandidates(plan, lists, level); --level) {
      madeProgress = true;
      const Status status = SearchPyramidLevel(search, level, lists[level + 1], lists[level]);
      if (Failed(status)) return status;
      if (plan.kind == SearchKind::kPooled) lists[level].SortByScore();
    }
    if (!madeProgress) madeProgress = GiveWayToClearedPeaks(plan, lists);
  }
  return Status::kOk;
}

}  // namespace kov::pat
