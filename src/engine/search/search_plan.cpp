#include "engine/search/search_plan.h"

#include <algorithm>
#include <cmath>

#include "engine/model/level_analysis.h"
#include "engine/search/target_pyramid.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// Settings are cut to this, which is far beyond any image and far below an overflow.
constexpr int64_t kLargestSetting = int64_t{1} << 48;

constexpr int64_t kRegionPadding = 16;  // beyond the half model on each side of the window
constexpr int64_t kRegionAlignment = 4;
constexpr int64_t kMinTopWindowSide = 3;  // in pixels of the top level
constexpr int64_t kTopLevelEdge = 2;      // positions this near the edge of the top level are not searched
// Promotion adds up to 2.5 pixels to a doubled position, so a match lies up to this much before its scaled position.
constexpr int64_t kPromotionReach = 2;

// The least scores that keep a candidate alive, where the model does not set them.
constexpr float kTopLevelMinScore = 10;
constexpr float kLevel1MinScore = 10;
constexpr float kIntermediateMinScore = 1;
constexpr float kThoroughMinScore = 5;
constexpr float kThoroughMaxMinScore = 10;  // the most that a model may set in thorough mode

// How many peaks a score map hands on, where the model sets no limit: the best ones are not always the matches.
constexpr int64_t kPeaksPerOccurrence = 2;
constexpr int64_t kSparePeaks = 3;
constexpr int64_t kExtraPooledPeaksPerOccurrence = 4;

// A bit of the score sign mode that counts only when the descent reaches the last level.
constexpr int16_t kLastLevelSignBit = 4;

constexpr double kAngleTolerance = 0.001;

int64_t Bounded(int64_t setting) { return std::clamp(setting, -kLargestSetting, kLargestSetting); }

struct AxisGeometry {
  int64_t windowStart = 0;
  int64_t windowSize = 0;
  int64_t regionStart = 0;
  int64_t regionSize = 0;
  int64_t usableSize = 0;  // what limits the top level
};

// The user's window holds positions of the reference point; a size of 0 reaches to the target's edge.
AxisGeometry ComputeAxis(int64_t start, int64_t size, int64_t modelSize, float reference, int64_t targetSize) {
  const float referenceToCentre = CentreCoordinate(modelSize) - reference;
  const int64_t centreStart = Bounded(start) + Bounded(Truncate(referenceToCentre));
  const int64_t windowStart = std::max<int64_t>(centreStart, 0);
  const int64_t windowEnd = std::min(centreStart + (size != 0 ? Bounded(size) : targetSize), targetSize);
  const int64_t windowSize = windowEnd - windowStart;

  const int64_t padding = modelSize / 2 + kRegionPadding;
  const int64_t regionStart = std::max<int64_t>(windowStart - padding, 0) / kRegionAlignment * kRegionAlignment;
  const int64_t toEdge = targetSize - regionStart;
  if (size == 0) return {windowStart, windowSize, regionStart, toEdge, toEdge};
  const int64_t regionSize = std::min({toEdge, windowSize + 2 * padding, windowEnd + padding - regionStart});
  return {windowStart, windowSize, regionStart, regionSize, windowSize};
}

struct Interval {
  int64_t first = 0;
  int64_t last = 0;
};

// Positions left out next to each end of a level, along one axis.
struct EdgeMargins {
  int64_t before = 0;
  int64_t after = 0;
};

// The top level leaves out the positions near its edges, but never one at which the model lies wholly inside it: a
// model level narrower than 5 pixels has such positions nearer than that.
EdgeMargins TopLevelMargins(int64_t windowSize, int64_t modelSize, int64_t reference) {
  if (windowSize < 2 * kTopLevelEdge) return {};
  return {std::min(kTopLevelEdge, reference), std::min(kTopLevelEdge, modelSize - 1 - reference)};
}

// `start` and `size` are the window's at full resolution, from the corner of what the level covers.
Interval WindowAtLevel(int64_t start, int64_t size, int64_t levelSize, int level, EdgeMargins margins) {
  const int64_t scaledStart = start >> level;
  const int64_t scaledSize = (size + (int64_t{1} << level) - 1) >> level;
  const int64_t first = std::max(scaledStart - (level > 0 ? kPromotionReach : 0), margins.before);
  return {first, std::max(std::min(scaledStart + scaledSize, levelSize - margins.after) - 1, first)};
}

// After the level parameters, whose references the top level's margins need.
void PlanLevelWindows(const ModelRecord& model, PixelSize target, SearchPlan& plan) {
  const PixelRect& window = plan.geometry.window;
  for (int level = 0; level <= plan.top; ++level) {
    const PixelRect covered = level == 0 ? PixelRect{0, 0, target.width, target.height} : plan.geometry.region;
    EdgeMargins marginsX;
    EdgeMargins marginsY;
    if (level == plan.top) {
      const LevelRecord& record = model.pyramid->levels[level];
      const LevelParams& params = plan.levels[level].params;
      marginsX = TopLevelMargins(window.width, record.width, params.referenceX);
      marginsY = TopLevelMargins(window.height, record.height, params.referenceY);
    }
    const Interval x = WindowAtLevel(window.x - covered.x, window.width, covered.width >> level, level, marginsX);
    const Interval y = WindowAtLevel(window.y - covered.y, window.height, covered.height >> level, level, marginsY);
    plan.levels[level].window = {x.first, y.first, x.last, y.last};
  }
}

int16_t SamplingStep(const SearchSettings& settings, const LevelParams& stored, int level, int firstLevel) {
  if (level > 1) return stored.stepX == 2 ? 2 : 1;
  if (level == firstLevel) return 1;
  if (settings.levelStep != kNotSet) return settings.levelStep == 2 ? 2 : 1;
  const bool isHasty = settings.speed >= K_SPEED_HASTY;
  const bool mayHurry = settings.speed >= K_SPEED_NORMAL;
  const bool belowFine = settings.accuracy < K_ACCURACY_FINE;
  const bool belowNormal = settings.accuracy < K_ACCURACY_NORMAL;
  const bool skips =
      level == 0 ? isHasty || (mayHurry && belowFine) : (isHasty && belowFine) || (mayHurry && belowNormal);
  return skips ? 2 : 1;
}

float MinScoreKept(const SearchPlan& plan, float intermediateMinScore, int level) {
  const bool isSet = intermediateMinScore != kNotSet;
  if (level == plan.last) return plan.acceptance;
  if (level == 1) return isSet ? intermediateMinScore : kLevel1MinScore;
  if (plan.thorough && !isSet) return kThoroughMinScore;
  if (level == plan.top) return std::min(plan.acceptance / 2, kTopLevelMinScore);
  if (!isSet) return kIntermediateMinScore;
  return plan.thorough ? std::min(intermediateMinScore, kThoroughMaxMinScore) : intermediateMinScore;
}

int64_t TopLevelPeakAllowance(const SearchSettings& settings, const SearchPlan& plan) {
  const int64_t forCompetingModels =
      plan.kind == SearchKind::kPooled ? kExtraPooledPeaksPerOccurrence * plan.number - 1 : 0;
  return forCompetingModels + (settings.peakAllowance != kNotSet ? Bounded(settings.peakAllowance) : 0);
}

int64_t AutomaticPeakCap(const SearchPlan& plan) {
  return plan.levels[plan.top].params.peakAllowance + kPeaksPerOccurrence * plan.number + kSparePeaks;
}

// Whether the model's angle counts. A negative one does not.
bool IsTurned(double angle) { return angle >= kAngleTolerance && kDegreesPerTurn - angle >= kAngleTolerance; }

void SetLevelSearchFlags(const ModelRecord& model, int firstLevel, int16_t pruneMode, SearchPlan& plan) {
  const SearchSettings& settings = model.settings;
  for (int level = 0; level <= plan.top; ++level) {
    const LevelRecord& record = model.pyramid->levels[level];
    LevelPlan& levelPlan = plan.levels[level];
    LevelParams& params = levelPlan.params = model.pyramid->levelParams[level];
    // A model file can hold anything.
    params.referenceX = std::clamp<int64_t>(params.referenceX, 0, record.width - 1);
    params.referenceY = std::clamp<int64_t>(params.referenceY, 0, record.height - 1);
    params.stepX = params.stepY = SamplingStep(settings, params, level, firstLevel);
    params.subPixel = 1;
    params.localRefinement = level < plan.top ? 1 : 0;
    params.finalLevel = level == plan.last ? 1 : 0;
    params.acceptance = plan.acceptance;
    params.certainty = settings.certainty;
    params.minScoreKept = MinScoreKept(plan, settings.intermediateMinScore, level);
    params.peakAllowance = level == plan.top ? TopLevelPeakAllowance(settings, plan) : 0;

    // Only the top level goes back for the positions that pruning skipped beside a score. Below it, a skipped position
    // would be lost however well it scores, and a box scan saves little by skipping: the scores of the last level are
    // final, and a level between keeps only the best of its box.
    const bool prunes =
        level == plan.top && level != plan.last && (pruneMode == kNotSet ? params.pruned != 0 : pruneMode == K_ON);
    levelPlan.evaluation = prunes ? Evaluation::kPruned : Evaluation::kFull;
    levelPlan.scoreSignMode = settings.scoreSignMode;
    if (level != plan.last || level == plan.top) levelPlan.scoreSignMode &= ~kLastLevelSignBit;
  }
}

}  // namespace

Point2D SearchPlan::DistancesAlongPattern(Point2D a, Point2D b) const {
  const Point2D offset = a - b;
  return {std::abs(offset.x * orientation.cosine - offset.y * orientation.sine),
          std::abs(offset.y * orientation.cosine + offset.x * orientation.sine)};
}

std::optional<SearchGeometry> ComputeSearchGeometry(const ModelRecord& model, PixelSize target,
                                                    const SearchOverrides& overrides) {
  const SearchSettings& settings = model.settings;
  const PixelRect window = overrides.window.value_or(
      PixelRect{settings.regionOffsetX, settings.regionOffsetY, settings.regionSizeX, settings.regionSizeY});
  const AxisGeometry x = ComputeAxis(window.x, window.width, model.sizeX, model.referenceX, target.width);
  const AxisGeometry y = ComputeAxis(window.y, window.height, model.sizeY, model.referenceY, target.height);
  if (x.windowSize <= 0 || y.windowSize <= 0) return std::nullopt;
  return SearchGeometry{{x.windowStart, y.windowStart, x.windowSize, y.windowSize},
                        {x.regionStart, y.regionStart, x.regionSize, y.regionSize},
                        std::min(x.usableSize, y.usableSize)};
}

LevelRange ChooseSearchLevels(ModelRecord& model, int64_t smallestWindowSize, const SearchOverrides& overrides) {
  int first = overrides.firstLevel.value_or(model.settings.firstLevel);
  if (first == kNotSet) {
    first = AutomaticFirstLevel(model);
  } else if (first == K_LEVEL_FROM_ANALYSIS) {
    EnsureLevelAnalysis(model);
    first = model.settings.analysisFirstLevel;
  }
  first = std::clamp(first, 0, model.pyramid->levelCount - 1);
  while (first > 0 && (kMinTopWindowSide << first) > smallestWindowSize) --first;

  const int last = overrides.lastLevel.value_or(model.settings.lastLevel);
  return {first, std::clamp(last == kNotSet ? AutomaticLastLevel(model) : last, 0, first)};
}

std::optional<SearchPlan> PlanSearch(ModelRecord& model, PixelSize target, const SearchOverrides& overrides,
                                     SearchKind kind) {
  const std::optional<SearchGeometry> geometry = ComputeSearchGeometry(model, target, overrides);
  if (!geometry) return std::nullopt;
  const SearchSettings& settings = model.settings;
  const LevelRange range = ChooseSearchLevels(model, geometry->smallestWindowSize, overrides);

  SearchPlan plan{kind, *geometry};
  plan.top = std::min(range.first, HighestTargetLevel({geometry->region.width, geometry->region.height}));
  plan.last = std::min(range.last, plan.top);
  plan.number = std::max(overrides.number.value_or(settings.number), kAllOccurrences);
  plan.acceptance = overrides.acceptance.value_or(settings.acceptance);
  plan.thorough = model.thoroughMode == K_ON;
  plan.keepsModelInside = model.borderMode == K_OFF;
  plan.extentsFromSize = overrides.extentsFromSize;

  const double angle = overrides.angle.value_or(model.angle);
  plan.isTurned = IsTurned(angle);
  if (plan.isTurned) plan.orientation = SineCosineOfDegrees(angle);

  plan.levels.resize(plan.top + 1);
  SetLevelSearchFlags(model, range.first, overrides.pruneMode.value_or(settings.pruneMode), plan);
  PlanLevelWindows(model, target, plan);
  plan.peakCap = model.peakLimit != kNotSet ? model.peakLimit : AutomaticPeakCap(plan);
  return plan;
}

PixelSize MarginFromPercent(const ModelRecord& model, PixelSize extent) {
  const auto share = [](int64_t size, int16_t percent) {
    return size * (percent >= 0 ? percent : kDefaultMarginPercent) / 100;
  };
  return {share(extent.width, model.settings.marginX), share(extent.height, model.settings.marginY)};
}

}  // namespace kov::pat
