#include "engine/search/sub_pixel.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/search/position_scorer.h"

namespace kov::pat {
namespace {

// The weights of the least-squares fit. Positions depend on these nine decimals, so they are not written as fractions.
constexpr double kSixth = 0.166666667;
constexpr double kThird = 0.333333333;
constexpr double kEighth = 0.125;
constexpr double kNinth = 0.111111111;
constexpr double kTwoNinths = 0.222222222;
constexpr double kFiveNinths = 0.555555556;

constexpr double kMinDeterminant = 1e-7;
constexpr double kMaxOffset = 0.52;

enum Neighbour { kUpperLeft, kUp, kUpperRight, kLeft, kCentre, kRight, kLowerLeft, kDown, kLowerRight };

Vertex2D FitAlongAxes(const std::array<int, 9>& z) {
  Vertex2D vertex = {.value = static_cast<double>(z[kCentre])};
  if (z[kCentre] >= std::max(z[kLeft], z[kRight])) {
    const Vertex1D across = FitParabola1D(z[kLeft], z[kCentre], z[kRight]);
    vertex = {{across.offset, 0}, across.value};
  }
  if (z[kCentre] >= std::max(z[kUp], z[kDown])) {
    const Vertex1D down = FitParabola1D(z[kUp], z[kCentre], z[kDown]);
    vertex = {{vertex.offset.x, down.offset}, std::max(vertex.value, down.value)};
  }
  return vertex;
}

// What lies outside the map, or below the least score, reads as kNotScored.
std::array<int, 9> ScoresAround(const ScoreMap& map, int64_t x, int64_t y, RawScore leastScore) {
  std::array<int, 9> scores{};
  auto score = scores.begin();
  for (int64_t row = y - 1; row <= y + 1; ++row) {
    for (int64_t column = x - 1; column <= x + 1; ++column) {
      const bool isInside = column >= 0 && column < map.width && row >= 0 && row < map.height;
      const RawScore value = isInside ? ScoreAt(map, column, row) : kNotScored;
      *score++ = value >= leastScore ? value : kNotScored;
    }
  }
  return scores;
}

// The scores along one axis through a peak, from two elements before it to two after. A score is kNotScored where the
// map has none or it is below the least score.
struct AxisScores {
  std::array<int, 5> scores{};
  // The element lies outside the map, or the model overhangs its level there but not at the peak.
  std::array<bool, 5> isBeyond{};

  int operator[](int offset) const { return scores[offset + 2]; }
  bool IsBeyond(int offset) const { return isBeyond[offset + 2]; }
};

// `inFirst` and `inLast` bound the elements of the axis at which the model lies wholly inside its level.
AxisScores ScoresAlong(const ScoreMap& map, PixelPoint peak, PixelPoint step, int64_t inFirst, int64_t inLast,
                       RawScore leastScore) {
  const int64_t along = step.x != 0 ? peak.x : peak.y;
  const int64_t size = step.x != 0 ? map.width : map.height;
  const bool isPeakInside = along >= inFirst && along <= inLast;
  AxisScores axis;
  for (int offset = -2; offset <= 2; ++offset) {
    const int64_t at = along + offset;
    const bool isBeyond = at < 0 || at >= size || (isPeakInside && (at < inFirst || at > inLast));
    const RawScore value = isBeyond ? kNotScored : ScoreAt(map, peak.x + offset * step.x, peak.y + offset * step.y);
    axis.scores[offset + 2] = value >= leastScore ? value : kNotScored;
    axis.isBeyond[offset + 2] = isBeyond;
  }
  return axis;
}

// Beside a higher neighbour the vertex could lie anywhere.
bool IsPeakBetween(int before, int middle, int after) {
  return std::min(before, after) >= 1 && middle >= std::max(before, after);
}

// The vertex along one axis. Where the element on one side lies beyond, the parabola goes through the peak and the
// two elements on the other side. Since the peak scores at least as well as the next of them, its vertex then lies
// at most half an element toward them; one that lies the other way is taken to be the peak itself, since a pattern
// that lay further out would have its peak there or beyond.
std::optional<Vertex1D> FitAxis(const AxisScores& axis) {
  if (IsPeakBetween(axis[-1], axis[0], axis[1])) return FitParabola1D(axis[-1], axis[0], axis[1]);
  if (axis.IsBeyond(-1) == axis.IsBeyond(1)) return std::nullopt;
  const int inward = axis.IsBeyond(-1) ? 1 : -1;
  const int peak = axis[0];
  const int next = axis[inward];
  const int second = axis[2 * inward];
  if (std::min(next, second) < 1 || peak < next) return std::nullopt;
  const Vertex1D atPeak = {0, static_cast<double>(peak)};
  // A parabola that opens upward has its top at the peak itself.
  if (peak - 2 * next + second >= 0) return atPeak;
  const Vertex1D through = inward > 0 ? FitParabola1D(peak, next, second) : FitParabola1D(second, next, peak);
  const double fromPeak = through.offset + inward;  // the vertex of `through` counts from `next`
  return fromPeak * inward < 0 ? atPeak : Vertex1D{fromPeak, through.value};
}

}  // namespace

Vertex1D FitParabola1D(int before, int middle, int after) {
  const int curvature = before - 2 * middle + after;
  const double offset = curvature != 0 ? static_cast<double>(before - middle) / curvature - 0.5 : 0;
  const double fromFirst = offset + 1;
  return {offset, ((4 * middle - 3 * before - after) + curvature * fromFirst) * fromFirst * 0.5 + before};
}

Vertex2D FitQuadratic3x3(const std::array<int, 9>& scores) {
  std::array<double, 9> s{};
  std::ranges::transform(scores, s.begin(), [](int score) { return std::sqrt(score); });
  const auto [ul, up, ur, left, centre, right, ll, down, lr] = s;

  const double curvatureX = (ul + ur + left + right + ll + lr) * kSixth - (up + centre + down) * kThird;
  const double curvatureY = (ul + up + ur + ll + down + lr) * kSixth - (left + centre + right) * kThird;
  const double cross = (ul - ur - ll + lr) * kEighth;
  const double determinant = curvatureY * curvatureX - cross * cross;
  if (!(curvatureX < 0 && determinant > kMinDeterminant)) return {.value = static_cast<double>(scores[kCentre])};

  const double slopeX = (ur - ul - left + right - ll + lr) * kSixth;
  const double slopeY = (ll - (up + ul + ur) + down + lr) * kSixth;
  const double x = (slopeX * curvatureY - slopeY * cross) * (-1 / (2 * determinant));
  const double y = (slopeY * curvatureX - slopeX * cross) * (-1 / (2 * determinant));
  if (std::abs(x) > kMaxOffset || std::abs(y) > kMaxOffset) return FitAlongAxes(scores);

  const double root = (up + left + right + down) * kTwoNinths - (ul + ur + ll + lr) * kNinth + centre * kFiveNinths +
                      2 * cross * x * y + curvatureX * x * x + curvatureY * y * y + slopeX * x + slopeY * y;
  return {{x, y}, root * root};
}

void RefineSubPixel(const ScoreMap& map, int64_t x, int64_t y, RawScore leastScore, CandidateRecord& candidate,
                    const PositionBox& inside) {
  const AxisScores row = ScoresAlong(map, {x, y}, {1, 0}, inside.x0, inside.x1, leastScore);
  const AxisScores column = ScoresAlong(map, {x, y}, {0, 1}, inside.y0, inside.y1, leastScore);
  const std::optional<Vertex1D> across = FitAxis(row);
  const std::optional<Vertex1D> down = FitAxis(column);
  if (!across && !down) return;

  const Point2D alongAxes = {across ? across->offset : 0, down ? down->offset : 0};
  const double values = (across ? across->value : 0) + (down ? down->value : 0);
  const double rawScore = values / (across && down ? 2 : 1) + 0.5;
  candidate.position.Add(alongAxes);
  candidate.score = std::min<double>(rawScore, kPerfectScore) * kInversePerfectScore * kFullScorePercent;

  // The surface takes all nine elements, and each must be a sample of the same peak.
  const bool hasAllNine = !row.IsBeyond(-1) && !row.IsBeyond(1) && !column.IsBeyond(-1) && !column.IsBeyond(1);
  const std::array<int, 9> z = ScoresAround(map, x, y, leastScore);
  if (!hasAllNine || !IsPeakBetween(row[-1], row[0], row[1]) || !IsPeakBetween(column[-1], column[0], column[1]) ||
      std::ranges::min(z) < 1) {
    return;
  }
  const Point2D onSurface = FitQuadratic3x3(z).offset;
  if (onSurface.x != 0 && onSurface.y != 0) candidate.position.Add(onSurface - alongAxes);
}

}  // namespace kov::pat
