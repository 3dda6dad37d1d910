/*
 * Scores a pattern against shifted or turned copies of itself, to find out how coarsely a search
 * may step. Shift scores set flags on pyramid levels; rotation scores give an angle step and, on
 * request, an accuracy. Both kinds of score come from CorrelateImages, which turns sums over pixel
 * pairs into a squared correlation. The two rotation functions share EvaluateRotations and differ
 * in the callback that scores one angle. The callbacks overwrite the caller's scratch images at
 * each angle, so evaluations that run at the same time need images of their own.
 */
#include "engine/model/self_correlation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/model/image_transfer.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// The least score under any shift by one pixel at which a level may be pruned, or be the last one searched.
constexpr float kMinShiftScoreToPrune = 6;
constexpr float kMinShiftScoreToEndAtLevel1 = 80;
constexpr float kMinShiftScoreToEndHigher = 60;

// Ten of these steps must make one degree, or the fine scan of AngleOfScoreLimit would miss the
// whole degree it has to end on.
constexpr double kFinestAngle = 0.1;
constexpr int kFinestAnglesPerDegree = 10;

struct PairSums {
  uint64_t count = 0;
  uint64_t a = 0;
  uint64_t b = 0;
  uint64_t aa = 0;
  uint64_t bb = 0;
  uint64_t ab = 0;
};

// For at most kMaxPixelsFor32BitSums pixels. Narrow sums without branches let the compiler use the vector unit.
template <bool kMasked>
void AddRun(const uint8_t* a, const uint8_t* b, const uint8_t* mask, int64_t length, PairSums& total) {
  // A product is at most 255 * 255 = 65025, so a 32-bit sum holds 66051 of them. A longer run
  // could wrap around unnoticed.
  uint32_t count = 0, sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
  for (int64_t x = 0; x < length; ++x) {
    // Either all ones or all zeros. A masked-out pixel becomes 0 in both images and adds nothing
    // to the sums, and `keep & 1` leaves it out of the count.
    const uint8_t keep = !kMasked || mask[x] == kCare ? UINT8_MAX : 0;
    const int16_t pixelA = a[x] & keep;
    const int16_t pixelB = b[x] & keep;
    count += keep & 1;
    sumA += pixelA;
    sumB += pixelB;
    sumAA += pixelA * pixelA;
    sumBB += pixelB * pixelB;
    sumAB += pixelA * pixelB;
  }
  total = {total.count + count, total.a + sumA, total.b + sumB, total.aa + sumAA, total.bb + sumBB, total.ab + sumAB};
}

PairSums SumPairs(const ImageView& a, const ImageView& b, const ImageView& mask) {
  PairSums sums;
  for (int64_t y = 0; y < a.height; ++y) {
    for (int64_t x = 0; x < a.width; x += kMaxPixelsFor32BitSums) {
      const int64_t length = std::min(a.width - x, kMaxPixelsFor32BitSums);
      if (mask.data != nullptr) {
        AddRun<true>(&a.At(x, y), &b.At(x, y), &mask.At(x, y), length, sums);
      } else {
        AddRun<false>(&a.At(x, y), &b.At(x, y), nullptr, length, sums);
      }
    }
  }
  return sums;
}

bool Covers(const ImageView& view, const ImageView& other) {
  return view.width >= other.width && view.height >= other.height;
}

struct AngleScore {
  double angle = 0;
  double score = 0;
};

using ScoreAtAngle = std::function<double(double)>;

double WithinOneTurn(double degrees) { return degrees > 0 ? std::min(degrees, kDegreesPerTurn) : 0; }

// The scores at 0, 1, -1, 2, -2 ... degrees, going on at one side when the other is used up.
std::vector<AngleScore> ScoreWholeDegrees(double deltaNegative, double deltaPositive, const ScoreAtAngle& scoreAt) {
  // Angle 0 is not measured but entered as a perfect score, so the table is never empty.
  std::vector<AngleScore> table = {{0, kFullScorePercent}};
  double nextPositive = 1;
  double nextNegative = -1;
  for (int64_t index = 1; index <= Truncate(deltaNegative + deltaPositive); ++index) {
    // With 1 degree below and 3 above, the table runs 0, 1, -1, 2, 3: at index 4 it is the
    // negative side's turn, but -2 is out of range.
    const bool goesBelow = nextPositive > deltaPositive || (index % 2 == 0 && -nextNegative <= deltaNegative);
    const double angle = goesBelow ? nextNegative-- : nextPositive++;
    table.push_back({angle, scoreAt(angle)});
  }
  return table;
}

// The first angle of the table whose score lies below the given share of the way from the lowest score to 100.
double AngleOfScoreDrop(const std::vector<AngleScore>& table, double fraction) {
  const double lowest = std::ranges::min(table, {}, &AngleScore::score).score;
  // With a lowest score of 20 and a fraction of 0.5, the threshold is 80 * 0.5 + 20 = 60.
  const double threshold = (kFullScorePercent - lowest) * fraction + lowest;
  const auto found = std::ranges::find_if(table, [&](const AngleScore& entry) { return entry.score < threshold; });
  // Nothing lies below the threshold when the fraction is 0 or all scores are equal; the last
  // angle tried then stands in.
  return found != table.end() ? found->angle : table.back().angle;
}

// The first angle whose score is at most the limit, to a tenth of a degree.
double AngleOfScoreLimit(const std::vector<AngleScore>& table, double limit, const ScoreAtAngle& scoreAt) {
  const auto found = std::ranges::find_if(table, [&](const AngleScore& entry) { return entry.score <= limit; });
  if (found == table.end()) return table.back().angle;
  const double direction = found->angle >= 0 ? 1 : -1;
  // The table only tells that the limit was crossed within the last degree. For an entry at 3 this
  // tries 2.1, 2.2 and so on up to 3, for one at -2 it tries -1.1 down to -2.
  for (int tenth = 1; tenth <= kFinestAnglesPerDegree; ++tenth) {
    const double angle = found->angle - direction + tenth * (direction * kFinestAngle);
    if (scoreAt(angle) <= limit) return angle;
  }
  return found->angle;
}

RotationSteps EvaluateRotations(const RotationProbe& probe, const ScoreAtAngle& scoreAt) {
  const double deltaNegative = WithinOneTurn(probe.deltaNegative);
  const double deltaPositive = WithinOneTurn(probe.deltaPositive);
  const std::vector<AngleScore> table = ScoreWholeDegrees(deltaNegative, deltaPositive, scoreAt);

  const double halfRange = (deltaNegative + deltaPositive) / 2;
  // The angle found may be negative, but a step is a distance. The lower bound is applied last, so
  // the step is at least 0.1 even for an empty range, and the clamp below gets bounds in the right
  // order.
  const double step = std::max(std::min(std::abs(AngleOfScoreDrop(table, probe.fraction)), halfRange), kFinestAngle);
  if (!probe.scoreLimit) return {step};

  // Without a limit of the caller's own, the step is the limit. With a step of 4, a limit of 2 and
  // a score limit first met at -2.7, the accuracy is 2.
  const double limit = probe.accuracyLimit == K_OFF ? step : probe.accuracyLimit;
  const double accuracy = std::min(std::abs(AngleOfScoreLimit(table, *probe.scoreLimit, scoreAt)), limit);
  return {step, std::clamp(accuracy, kFinestAngle, step)};
}

}  // namespace

double CorrelateImages(const ImageView& a, const ImageView& b, const ImageView& mask) {
  // SumPairs walks over the size of `a` without checking the others, so smaller ones must be
  // turned away here.
  if (!Covers(b, a) || (mask.data != nullptr && !Covers(mask, a))) return 0;
  const PairSums sums = SumPairs(a, b, mask);
  const auto count = static_cast<double>(sums.count);
  const auto sumA = static_cast<double>(sums.a);
  const auto sumB = static_cast<double>(sums.b);
  // Worked out in floating point, since the count times a sum of squares can exceed 64 bits for
  // large images.
  const double covariance = count * static_cast<double>(sums.ab) - sumB * sumA;
  const double varianceA = count * static_cast<double>(sums.aa) - sumA * sumA;
  const double varianceB = count * static_cast<double>(sums.bb) - sumB * sumB;
  // Squaring would turn a negative correlation into a good score. The test also keeps flat images,
  // and masks that leave no pixel, from dividing by zero.
  if (covariance <= 0 || varianceA <= 0 || varianceB <= 0) return 0;
  // For the pixels 0, 10 against 0, 20 the covariance is 200 and the variances are 100 and 400,
  // which gives 100 * 200 * 200 / 40000 = 100.
  return covariance * kFullScorePercent * covariance / (varianceA * varianceB);
}

double CorrelateImages(KovId a, KovId b, KovId mask) {
  return CorrelateImages(ViewOfImage(a), ViewOfImage(b), ViewOfImage(mask));
}

double CorrelateShifted(const ImageView& image, int64_t dx, int64_t dy, const ImageView& mask) {
  const int64_t width = image.width - std::abs(dx);
  const int64_t height = image.height - std::abs(dy);
  if (width < 1 || height < 1) return 0;
  // For a width of 10 and dx = -1, both windows are 9 wide; the first starts at x = 0 and the
  // second at x = 1. For dx = 1 they change places.
  const auto overlap = [&](const ImageView& view, int64_t x, int64_t y) {
    return view.Window(std::max<int64_t>(x, 0), std::max<int64_t>(y, 0), width, height);
  };
  return CorrelateImages(overlap(image, dx, dy), overlap(image, -dx, -dy),
                         mask.data != nullptr ? overlap(mask, dx, dy) : ImageView{});
}

std::array<float, 9> EvaluateLevelShifts(const LevelRecord& level) {
  // The unshifted score is at index 4. It is 100 unless the pixels that count are flat, when it is
  // 0.
  std::array<float, 9> scores{};
  auto score = scores.begin();
  for (const int64_t dy : {-1, 0, 1}) {
    for (const int64_t dx : {-1, 0, 1}) {
      *score++ = static_cast<float>(CorrelateShifted(level.Pixels(), dx, dy, level.CareMask()));
    }
  }
  return scores;
}

void EvaluateModelShifts(ModelRecord& model, int firstLevel) {
  ModelPyramid& pyramid = *model.pyramid;
  for (int index = firstLevel; index < pyramid.levelCount; ++index) {
    // A flat level scores 0 and so gets neither flag.
    const float lowest = std::ranges::min(EvaluateLevelShifts(pyramid.levels[index]));
    LevelParams& params = pyramid.levelParams[index];
    // The flags are only ever set here; a value from before stays if the level does not qualify.
    if (lowest > kMinShiftScoreToPrune) params.pruned = 1;
    // Level 1 has to be smoother than the coarser ones: a lowest score of 70 is enough at level 2
    // but not at level 1. Level 0 has no finer level and is left out.
    if ((index == 1 && lowest > kMinShiftScoreToEndAtLevel1) || (index > 1 && lowest > kMinShiftScoreToEndHigher)) {
      params.finerLastLevel = 1;
    }
  }
}

double CorrelateRotated(KovId source, KovId work, KovId mask, double angle, Interpolation interpolation) {
  // The mask is turned in place, so the turn of the previous angle must be wiped out first.
  HostBufClear(mask, kCare);
  // Each turn starts from the untouched source, so interpolation losses do not add up from angle
  // to angle.
  HostImRotate(source, work, angle, {interpolation});
  HostImRotate(mask, mask, angle, {interpolation});
  return CorrelateImages(source, work, mask);
}

double CorrelateRotatedSimple(KovId source, KovId reference, KovId work, double angle, Interpolation interpolation) {
  HostImRotate(source, work, angle, {interpolation});
  // The reference comes first because its size sets the area compared.
  return CorrelateImages(reference, work);
}

RotationSteps EvaluateModelRotations(KovId source, KovId work, KovId mask, const RotationProbe& probe) {
  return EvaluateRotations(
      probe, [&](double angle) { return CorrelateRotated(source, work, mask, angle, probe.interpolation); });
}

RotationSteps EvaluateModelRotationsAuto(KovId source, KovId reference, KovId work, const RotationProbe& probe) {
  return EvaluateRotations(
      probe, [&](double angle) { return CorrelateRotatedSimple(source, reference, work, angle, probe.interpolation); });
}

}  // namespace kov::pat
