#include "engine/search/sub_pixel.h"

#include <algorithm>
#include <cmath>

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

// Beside a higher neighbour the vertex could lie anywhere.
bool IsPeakBetween(int before, int middle, int after) {
  return std::min(before, after) >= 1 && middle >= std::max(before, after);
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

void RefineSubPixel(const ScoreMap& map, int64_t x, int64_t y, RawScore leastScore, CandidateRecord& candidate) {
  const std::array<int, 9> z = ScoresAround(map, x, y, leastScore);
  const bool fitsAcross = IsPeakBetween(z[kLeft], z[kCentre], z[kRight]);
  const bool fitsDown = IsPeakBetween(z[kUp], z[kCentre], z[kDown]);
  if (!fitsAcross && !fitsDown) return;

  const Vertex1D across = fitsAcross ? FitParabola1D(z[kLeft], z[kCentre], z[kRight]) : Vertex1D{};
  const Vertex1D down = fitsDown ? FitParabola1D(z[kUp], z[kCentre], z[kDown]) : Vertex1D{};
  const Point2D alongAxes = {across.offset, down.offset};
  const double rawScore = (across.value + down.value) / (fitsAcross && fitsDown ? 2 : 1) + 0.5;
  candidate.position.Add(alongAxes);
  candidate.score = std::min<double>(rawScore, kPerfectScore) * kInversePerfectScore * kFullScorePercent;

  if (!fitsAcross || !fitsDown || std::ranges::min(z) < 1) return;
  const Point2D onSurface = FitQuadratic3x3(z).offset;
  if (onSurface.x != 0 && onSurface.y != 0) candidate.position.Add(onSurface - alongAxes);
}

}  // namespace kov::pat
