/*
 * Moves a candidate's box and position down the pyramid, one level per step, by doubling and
 * shifting each coordinate. Each step clamps to the finer level's window, so the next one starts
 * from what was left inside. The list and full-size forms repeat the single step, which treats x
 * and y independently.
 */
#include "engine/search/promotion.h"

#include <algorithm>
#include <array>

namespace kov::pat {
namespace {

// How far the centre pixel of a model level lies beyond twice that of the next coarser one, by its size modulo 4.
constexpr std::array<int64_t, 4> kParityOffsetTable = {1, 2, 0, 1};

// The size must not be negative, since the remainder could then be a negative index. Size 5 leaves
// 1 and so gives 2.
int64_t ParityOffset(int64_t size) { return kParityOffsetTable[size % std::ssize(kParityOffsetTable)]; }

// A box that misses the window becomes the window's nearest edge.
void PromoteAxis(int64_t& first, int64_t& last, double& position, int64_t offset, double half, int64_t windowFirst,
                 int64_t windowLast) {
  first = std::clamp(2 * first + offset, windowFirst, windowLast);
  last = std::clamp(2 * last + offset, windowFirst, windowLast);
  // Relies on the ends clamped just above, so the position stays inside the box. With offset 1,
  // half 0.5 and window 0 to 8, box 3 to 4 becomes 7 to 8, and position 3.5 becomes 8.5, then 8.
  position = std::clamp(2 * position + static_cast<double>(offset) + half, static_cast<double>(first),
                        static_cast<double>(last));
}

}  // namespace

void PromoteCandidate(CandidateRecord& candidate, const LevelRecord& finer, const LevelWindow& window,
                      PixelPoint origin) {
  const double half = finer.reductionKind == ReductionKind::kBinomial ? 0.5 : 0;
  PositionBox& box = candidate.box;
  PromoteAxis(box.x0, box.x1, candidate.position.x, ParityOffset(finer.width) + origin.x, half, window.x0, window.x1);
  PromoteAxis(box.y0, box.y1, candidate.position.y, ParityOffset(finer.height) + origin.y, half, window.y0, window.y1);
}

void PromoteCandidate(const SearchContext& search, int64_t modelIndex, int level, CandidateRecord& candidate) {
  const PixelRect& region = search.plan.geometry.region;
  // Only the step into level 0 adds the region's corner.
  const PixelPoint origin = level == 0 ? PixelPoint{region.x, region.y} : PixelPoint{};
  PromoteCandidate(candidate, search.ModelLevel(modelIndex, level), search.plan.levels[level].window, origin);
}

void PromoteToFullSize(const SearchContext& search, int level, CandidateRecord& candidate) {
  // A candidate already at level 0 stays as it is, without clamping.
  for (int finer = level - 1; finer >= 0; --finer) PromoteCandidate(search, 0, finer, candidate);
}

void PromoteCandidateList(const SearchContext& search, int level, CandidateList& list) {
  for (CandidateRecord& candidate : list.candidates) PromoteToFullSize(search, level, candidate);
}

}  // namespace kov::pat
