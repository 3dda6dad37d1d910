/*
 * Collects what the stages of one angle search share, such as target, merge rules, window and
 * candidate limit, and turns result records into list entries. The values are worked out once,
 * when the context is built.
 */
#include "engine/angle/angle_search_context.h"

#include "engine/objects/classic_find.h"
#include "engine/objects/result_values.h"

namespace kov::pat {
namespace {

constexpr int64_t kCandidateLimitForAnyNumber = 100000;

MergeRules MergeRulesOf(const ModelRecord& model) {
  // Turns a percentage of the model's size into pixels: 25 percent of 64 give a tolerance of 16.
  const auto share = [](int16_t percent, int64_t size) { return percent * 0.01 * static_cast<double>(size); };
  const SearchSettings& settings = model.settings;
  return {{share(settings.marginX, model.sizeX), share(settings.marginY, model.sizeY)}, settings.certainty};
}

// Both ends belong to the span: with start 10 and size 20, 10 and 30 are both inside.
bool IsInSpan(double value, int64_t start, int64_t size) {
  return value >= static_cast<double>(start) && value <= static_cast<double>(start) + static_cast<double>(size);
}

}  // namespace

AngleSearchContext::AngleSearchContext(KovId image, const PatObject& searched, const ResultRecord& result,
                                       const RegionMapping* positionCheck)
    : target(image),
      model(searched),
      options(MakeFindOptions(nullptr, positionCheck)),
      merging(MergeRulesOf(searched.Model())),
      window(InquireSearchWindow(searched.id)),
      keepsSums(result.keepSums),
      candidateLimit(result.numberWanted == kNotSet ? kCandidateLimitForAnyNumber : result.numberWanted) {}

bool AngleSearchContext::IsInWindow(Point2D position) const {
  return IsInSpan(position.x, window.x, window.width) && IsInSpan(position.y, window.y, window.height);
}

// The angle comes from the caller. The index must be that of an existing occurrence, as it is not
// checked here.
AngleCandidateNode CandidateOf(const ResultRecord& result, int64_t index, double angle) {
  const OccurrenceRecord& occurrence = result.occurrences[index];
  return {
      .x = occurrence.x, .y = occurrence.y, .score = occurrence.score, .angle = angle, .sums = SumsOf(result, index)};
}

}  // namespace kov::pat
