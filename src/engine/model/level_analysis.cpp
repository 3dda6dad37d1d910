#include "engine/model/level_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/model/self_correlation.h"
#include "kernels/decimation.h"

namespace kov::pat {
namespace {

// A top level with don't-care pixels needs at least this many others.
constexpr int64_t kMinTopLevelValidPixels = 64;

constexpr int16_t kDefaultAnalysisThreshold = 35;
constexpr int64_t kMinAnalysedSide = 4;
constexpr int64_t kMinRecommendedPixels = 4;
constexpr int64_t kMinOverlap = 2;
// A level may lose correlation under a shift up to this many times more slowly than the full-size pattern.
constexpr double kMaxDecorrelationRatio = 2;

constexpr std::array<PixelPoint, 4> kDirections = {{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};
// The ways in which a pattern can lie on a grid of half the resolution, other than the one that its pyramid has.
constexpr std::array<PixelPoint, 3> kOtherPhases = {{{1, 0}, {0, 1}, {1, 1}}};

double ShiftedCoefficient(const ImageView& image, PixelPoint shift) {
  return std::sqrt(CorrelateShifted(image, shift.x, shift.y) / kFullScorePercent);
}

// How the full-size pattern correlates with itself when it is shifted in one direction by one pixel of each level.
class ShiftProfile {
 public:
  ShiftProfile(const ModelPyramid& pyramid, PixelPoint direction)
      : direction_(direction), coefficients_(pyramid.levelCount) {
    const ImageView image = pyramid.levels[0].Pixels();
    double lowest = 1;
    for (int index = 1; index < pyramid.levelCount; ++index) {
      const PixelPoint shift = {direction.x * (int64_t{1} << index), direction.y * (int64_t{1} << index)};
      if (image.width - std::abs(shift.x) < kMinOverlap || image.height - std::abs(shift.y) < kMinOverlap) continue;
      coefficients_[index] = ShiftedCoefficient(image, shift);
      lowest = std::min(lowest, coefficients_[index]);
    }
    halfwayDown_ = 1 - (1 - lowest) * 0.5;
  }

  // Where the pattern has lost much of its correlation, the level must lose about as much under the same shift.
  bool IsFollowedBy(const ImageView& level, int index) const {
    if (coefficients_[index] >= halfwayDown_) return true;
    const double coefficient = ShiftedCoefficient(level, direction_);
    if (coefficient >= 1) return false;
    const double ratio = (1 - coefficients_[index]) / (1 - coefficient);
    return ratio >= 1 && ratio <= kMaxDecorrelationRatio;
  }

 private:
  PixelPoint direction_;
  std::vector<double> coefficients_;  // by level
  double halfwayDown_ = 0;
};

// The lowest score of the coarser level against the finer one halved, as a target is, from one pixel further in.
double LowestScoreAtPhase(const ImageView& finer, const ImageView& coarser, PixelPoint phase) {
  const auto remaining = [](int64_t size, int64_t offset) { return size - (size % 2 == 0 ? 2 * offset : offset); };
  const ImageView part =
      finer.Window(phase.x, phase.y, remaining(finer.width, phase.x), remaining(finer.height, phase.y));
  std::vector<uint8_t> pixels((part.width / 2) * (part.height / 2));
  const MutableImageView halved = {pixels.data(), part.width / 2, part.height / 2, part.width / 2};
  DecimateAverage2x2(part, halved);

  double lowest = kFullScorePercent;
  for (int64_t y = 0; y <= coarser.height - halved.height; ++y) {
    for (int64_t x = 0; x <= coarser.width - halved.width; ++x) {
      lowest = std::min(lowest, CorrelateImages(halved, coarser.Window(x, y, halved.width, halved.height)));
    }
  }
  return lowest;
}

bool IsReliableLevel(const ModelPyramid& pyramid, int index, const std::vector<ShiftProfile>& profiles,
                     double threshold) {
  const ImageView finer = pyramid.levels[index - 1].Pixels();
  const ImageView level = pyramid.levels[index].Pixels();
  const auto survivesPhase = [&](PixelPoint phase) { return LowestScoreAtPhase(finer, level, phase) >= threshold; };
  const auto followsProfile = [&](const ShiftProfile& profile) { return profile.IsFollowedBy(level, index); };
  return finer.width >= kMinAnalysedSide && finer.height >= kMinAnalysedSide &&
         std::ranges::all_of(kOtherPhases, survivesPhase) && std::ranges::all_of(profiles, followsProfile);
}

bool CanBeTopLevel(const LevelRecord& level) {
  return level.width >= kMinTopLevelSide && level.height >= kMinTopLevelSide &&
         (level.dontCareCount == 0 || level.validCount >= kMinTopLevelValidPixels);
}

}  // namespace

void AnalyseModelLevels(ModelRecord& model) {
  const ModelPyramid& pyramid = *model.pyramid;
  const int16_t setThreshold = model.settings.analysisThreshold;
  const double threshold = setThreshold == kNotSet ? kDefaultAnalysisThreshold : setThreshold;
  std::vector<ShiftProfile> profiles;
  profiles.reserve(kDirections.size());
  for (const PixelPoint direction : kDirections) profiles.emplace_back(pyramid, direction);

  int level = 0;
  while (level + 1 < pyramid.levelCount && IsReliableLevel(pyramid, level + 1, profiles, threshold)) ++level;
  while (level > 0 && pyramid.levels[level].width * pyramid.levels[level].height < kMinRecommendedPixels) --level;
  model.settings.analysisFirstLevel = static_cast<int16_t>(level);
}

void EnsureLevelAnalysis(ModelRecord& model) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  if (model.settings.analysisValid != 0) return;
  AnalyseModelLevels(model);
  model.settings.analysisValid = 1;
}

int AutomaticFirstLevel(const ModelRecord& model) {
  int level = model.pyramid->levelCount - 1;
  while (level > 0 && !CanBeTopLevel(model.pyramid->levels[level])) --level;
  return model.settings.speed == K_SPEED_CAREFUL ? std::max(level - 1, 0) : level;
}

int AutomaticLastLevel(const ModelRecord& model) {
  const DynArray<LevelParams>& params = model.pyramid->levelParams;
  if (model.settings.accuracy < K_ACCURACY_NORMAL && params[2].finerLastLevel != 0) return 2;
  if (model.settings.accuracy < K_ACCURACY_FINE && params[1].finerLastLevel != 0) return 1;
  return 0;
}

void ComputeDefaultLevels(ModelRecord& model) {
  SearchSettings& settings = model.settings;
  const int top = AutomaticFirstLevel(model);
  settings.computedLastLevel = static_cast<int16_t>(std::min(AutomaticLastLevel(model), top));
  settings.computedFirstLevel = static_cast<int16_t>(top);
  if (settings.firstLevel == K_LEVEL_FROM_ANALYSIS) {
    EnsureLevelAnalysis(model);
    settings.computedFirstLevel = settings.analysisFirstLevel;
  }
}

}  // namespace kov::pat
