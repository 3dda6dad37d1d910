#include "engine/search/sub_pixel.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/model/level_record.h"
#include "engine/model/model_pyramid.h"
#include "engine/search/position_scorer.h"
#include "kernels/position_sums.h"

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
constexpr double kHalfElement = 0.5;
constexpr double kOneElement = 1;
constexpr double kMaxOffset = 0.52;
// A surface whose top scores less than this share of the middle element's score misses the top that the nine scores
// measure: the scores of an exact copy fall off steeply along a ridge that runs aslant, and the best surface through
// them tilts along the ridge.
constexpr double kLeastShareAtTop = 0.95;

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
  // The element lies outside the map.
  std::array<bool, 5> isOutside{};
  // The model overhangs its level there but not at the peak, so that its score takes in black beyond the edge.
  std::array<bool, 5> overhangs{};

  int operator[](int offset) const { return scores[offset + 2]; }
  bool IsOutside(int offset) const { return isOutside[offset + 2]; }
  bool Overhangs(int offset) const { return overhangs[offset + 2]; }
};

struct PixelSums {
  int64_t count = 0;
  int64_t model = 0;
  int64_t modelSquares = 0;
  int64_t target = 0;
  int64_t targetSquares = 0;
  int64_t products = 0;

  // 100 r^2 in raw units; 0 where the two do not rise together.
  int Score() const {
    const auto n = static_cast<double>(count);
    const double covariance =
        n * static_cast<double>(products) - static_cast<double>(model) * static_cast<double>(target);
    const double modelSpread =
        n * static_cast<double>(modelSquares) - static_cast<double>(model) * static_cast<double>(model);
    const double targetSpread =
        n * static_cast<double>(targetSquares) - static_cast<double>(target) * static_cast<double>(target);
    if (!(covariance > 0 && modelSpread > 0 && targetSpread > 0)) return 0;
    const double r2 = covariance / modelSpread * (covariance / targetSpread);
    return static_cast<int>(std::lround(std::min(r2, 1.0) * kPerfectScore));
  }
};

// The half-open range of model pixels along one axis that lie inside the level when the model's first pixel lies at
// `first - reach` and at `first + reach`. As many pixels are left out at the model's other end as the edge cuts off at
// one, so that at either neighbour the part meets as much of what lay beside it at the peak as a whole model does
// inside the level.
std::pair<int64_t, int64_t> InsideAtEach(int64_t first, int64_t reach, int64_t modelSize, int64_t levelSize) {
  const int64_t cut = std::max<int64_t>({0, reach - first, first + reach + modelSize - levelSize});
  return {cut, modelSize - cut};
}

// The least number of pixels along each axis from which the part of a model that lies inside is scored.
constexpr int64_t kLeastInnerPart = 2;
// A larger part is scored from every n-th row and column, so that no fit costs more than about this many pixels.
constexpr int64_t kInnerPartPixels = 65536;

int64_t InnerPartStride(int64_t columns, int64_t rows) {
  int64_t stride = 1;
  while ((columns / stride) * (rows / stride) > kInnerPartPixels) ++stride;
  return stride;
}

// A part of the model, taking every `stride`-th row and column from its first: the number of its cared pixels; the view
// through which a kernel sums the image under them; the kernel for one position; and that for nine at once, if one
// serves the part.
struct ModelPart {
  int64_t count = 0;
  ModelView view;
  int64_t stride = 1;
  PositionSumsFn kernel = nullptr;
  PositionSumsAroundFn aroundKernel = nullptr;
};

ModelPart ModelPartOf(const LevelPlacement& placement, const PixelRect& part, int64_t stride) {
  const ImageView& model = placement.model;
  const ImageView& careMask = placement.careMask;
  const auto sampledAlong = [&](int64_t size) { return (size + stride - 1) / stride; };
  // Only the sampled pixels count, so their don't-care count chooses the kernel at any step.
  int64_t dontCare = 0;
  if (careMask.data != nullptr) {
    for (int64_t row = part.y; row < part.y + part.height; row += stride) {
      const uint8_t* care = careMask.Row(row);
      for (int64_t column = part.x; column < part.x + part.width; column += stride) {
        dontCare += care[column] == kDontCare ? 1 : 0;
      }
    }
  }
  const auto within = [&](const ImageView& view) {
    return view.data == nullptr ? ImageView{} : view.Window(part.x, part.y, part.width, part.height);
  };
  ModelPart result;
  result.count = sampledAlong(part.width) * sampledAlong(part.height) - dontCare;
  result.view = {.pixels = within(model),
                 .careMask = dontCare != 0 ? within(careMask) : ImageView{},
                 .dontCareCount = dontCare,
                 .dontCareCount2 = dontCare};
  result.stride = stride;
  result.kernel = SelectModelSumKernel(WindowSumsSource::kKernel, result.view, stride, placement.pathFlags);
  result.aroundKernel = SelectSumsAroundKernel(result.view, stride, placement.pathFlags);
  return result;
}

// The sums of the part at the position whose first pixel lies on `image` and at its eight neighbours, in the order of
// ScoresAround.
std::array<PixelSums, 9> PartSumsAround(const ModelPart& part, const uint8_t* image, int64_t imagePitch) {
  std::array<PixelSums, 9> sums{};
  if (part.aroundKernel != nullptr) {
    PositionSumsAround around = {.image = image, .imagePitch = imagePitch, .model = &part.view};
    part.aroundKernel(around);
    for (size_t position = 0; position < sums.size(); ++position) {
      sums[position] = {.count = part.count,
                        .model = static_cast<int64_t>(around.modelSum),
                        .modelSquares = static_cast<int64_t>(around.modelSquares),
                        .target = static_cast<int64_t>(around.s1[position]),
                        .targetSquares = static_cast<int64_t>(around.s2[position]),
                        .products = static_cast<int64_t>(around.s12[position])};
    }
    return sums;
  }
  // The kernel sums the image under the model's pixels and reads nothing beyond the rows of the part, so laid over the
  // model itself it gives the sum of the part's pixels and of their squares.
  const ImageView& model = part.view.pixels;
  PositionSums own = {.image = model.data, .imagePitch = model.pitch, .model = &part.view, .step = part.stride};
  part.kernel(own);
  auto sum = sums.begin();
  for (int64_t dy = -1; dy <= 1; ++dy) {
    for (int64_t dx = -1; dx <= 1; ++dx) {
      PositionSums position = {
          .image = image + dy * imagePitch + dx, .imagePitch = imagePitch, .model = &part.view, .step = part.stride};
      part.kernel(position);
      *sum++ = {.count = part.count,
                .model = static_cast<int64_t>(own.s1),
                .modelSquares = static_cast<int64_t>(own.s2),
                .target = static_cast<int64_t>(position.s1),
                .targetSquares = static_cast<int64_t>(position.s2),
                .products = static_cast<int64_t>(position.s12)};
    }
  }
  return sums;
}

// The least number of pixels of a model whose inner part is summed from the whole model's sums: a part has a frame of
// a few rows and columns, each summed at nine positions, so that this is cheaper only for a large part.
constexpr int64_t kLeastPixelsFromWholeSums = 8192;

// A line of pixels copied one after the other, so that a kernel sums it as a model or image of one row.
constexpr int64_t kLinePixels = 256;

// Adds to `frame`, at the nine positions, the sums of the model's pixels in `strip` against the area under them. Rows
// are summed where they lie; a strip of columns is copied a column at a time into a row, with the area's three columns
// under it at the three positions across, one pixel longer at each end.
void AddFrameSums(const ImageView& model, const PixelRect& strip, const uint8_t* underFirst, int64_t areaPitch,
                  ProcessingPathFlags flags, std::array<PixelSums, 9>& frame) {
  const auto add = [&](const ImageView& pixels, const uint8_t* image, int64_t pitch, size_t position) {
    const ModelView line = {.pixels = pixels};
    PositionSums sums = {.image = image, .imagePitch = pitch, .model = &line};
    SelectModelSumKernel(WindowSumsSource::kKernel, line, 1, flags)(sums);
    frame[position].target += static_cast<int64_t>(sums.s1);
    frame[position].targetSquares += static_cast<int64_t>(sums.s2);
    frame[position].products += static_cast<int64_t>(sums.s12);
  };
  const uint8_t* first = underFirst + strip.y * areaPitch + strip.x;
  if (strip.width >= strip.height) {
    const ImageView pixels = model.Window(strip.x, strip.y, strip.width, strip.height);
    for (int64_t dy = -1; dy <= 1; ++dy) {
      for (int64_t dx = -1; dx <= 1; ++dx) {
        add(pixels, first + dy * areaPitch + dx, areaPitch, static_cast<size_t>((dy + 1) * 3 + dx + 1));
      }
    }
    return;
  }
  std::array<uint8_t, kLinePixels> column{};
  std::array<uint8_t, kLinePixels + 2> under{};
  for (int64_t x = 0; x < strip.width; ++x) {
    for (int64_t y = 0; y < strip.height; y += kLinePixels) {
      const int64_t count = std::min(kLinePixels, strip.height - y);
      for (int64_t k = 0; k < count; ++k) column[k] = model.At(strip.x + x, strip.y + y + k);
      const ImageView pixels = {column.data(), count, 1, kLinePixels};
      for (int64_t dx = -1; dx <= 1; ++dx) {
        const uint8_t* image = first + (y - 1) * areaPitch + x + dx;
        for (int64_t k = 0; k < count + 2; ++k) under[k] = image[k * areaPitch];
        for (int64_t dy = -1; dy <= 1; ++dy) {
          add(pixels, under.data() + dy + 1, kLinePixels + 2, static_cast<size_t>((dy + 1) * 3 + dx + 1));
        }
      }
    }
  }
}

// The part's sums at the nine positions from those that the climb kept of the whole model there, less those of the
// pixels that the part leaves out. Nothing where the climb did not score all nine.
std::optional<std::array<PixelSums, 9>> KeptPartSums(const LevelPlacement& placement, const ModelPart& part,
                                                     const PixelRect& inner, PixelPoint peak) {
  if (placement.kept == nullptr || part.stride != 1) return std::nullopt;
  const KeptSums& kept = *placement.kept;
  if (peak.x < 1 || peak.y < 1 || peak.x + 1 >= kept.sums.width || peak.y + 1 >= kept.sums.height) return std::nullopt;
  for (int64_t y = peak.y - 1; y <= peak.y + 1; ++y) {
    for (int64_t x = peak.x - 1; x <= peak.x + 1; ++x) {
      if (kept.isKept.At(x, y) == 0) return std::nullopt;
    }
  }
  const ImageView& model = placement.model;
  std::array<PixelSums, 9> frame{};
  const PixelRect strips[] = {{0, 0, model.width, inner.y},
                              {0, inner.y + inner.height, model.width, model.height - inner.y - inner.height},
                              {0, inner.y, inner.x, inner.height},
                              {inner.x + inner.width, inner.y, model.width - inner.x - inner.width, inner.height}};
  const uint8_t* underFirst = &kept.area.At(peak.x, peak.y);
  for (const PixelRect& strip : strips) {
    if (strip.width > 0 && strip.height > 0) {
      AddFrameSums(model, strip, underFirst, kept.area.pitch, placement.pathFlags, frame);
    }
  }
  const ImageView& pixels = part.view.pixels;
  PositionSums own = {.image = pixels.data, .imagePitch = pixels.pitch, .model = &part.view, .step = 1};
  part.kernel(own);
  std::array<PixelSums, 9> sums{};
  for (size_t position = 0; position < sums.size(); ++position) {
    const KeptSums::Sums& whole =
        kept.sums.At(peak.x + static_cast<int64_t>(position % 3) - 1, peak.y + static_cast<int64_t>(position / 3) - 1);
    sums[position] = {.count = part.count,
                      .model = static_cast<int64_t>(own.s1),
                      .modelSquares = static_cast<int64_t>(own.s2),
                      .target = static_cast<int64_t>(whole.s1) - frame[position].target,
                      .targetSquares = static_cast<int64_t>(whole.s2) - frame[position].targetSquares,
                      .products = static_cast<int64_t>(whole.s12) - frame[position].products};
  }
  return sums;
}

// The scores at the peak and its eight neighbours, in the order of ScoresAround, each over the same cared pixels of
// the model: those that lie inside the level at all nine places, with as many left out at the other end of an axis as
// the edge cuts off at one. Nothing where too little of the model is left.
std::optional<std::array<int, 9>> InnerPartScoresAround(const LevelPlacement& placement, PixelPoint peak) {
  const ImageView& target = placement.target;
  const PixelPoint first = {peak.x + placement.modelAtFirstElement.x, peak.y + placement.modelAtFirstElement.y};
  const auto [left, right] = InsideAtEach(first.x, 1, placement.model.width, target.width);
  const auto [top, bottom] = InsideAtEach(first.y, 1, placement.model.height, target.height);
  if (right - left < kLeastInnerPart || bottom - top < kLeastInnerPart) return std::nullopt;

  const int64_t stride = InnerPartStride(right - left, bottom - top);
  const PixelRect inner = {left, top, right - left, bottom - top};
  const ModelPart part = ModelPartOf(placement, inner, stride);
  if (part.count < kLeastInnerPart) return std::nullopt;
  const std::optional<std::array<PixelSums, 9>> kept = KeptPartSums(placement, part, inner, peak);
  const std::array<PixelSums, 9> sums =
      kept ? *kept : PartSumsAround(part, target.Row(first.y + top) + first.x + left, target.pitch);
  std::array<int, 9> scores{};
  std::ranges::transform(sums, scores.begin(), [](const PixelSums& position) { return position.Score(); });
  return scores;
}

// `inFirst` and `inLast` bound the elements of the axis at which the model lies wholly inside its level.
AxisScores ScoresAlong(const ScoreMap& map, PixelPoint peak, PixelPoint step, int64_t inFirst, int64_t inLast,
                       RawScore leastScore) {
  const int64_t along = step.x != 0 ? peak.x : peak.y;
  const int64_t size = step.x != 0 ? map.width : map.height;
  const bool isPeakInside = along >= inFirst && along <= inLast;
  const uint16_t* atPeak = &map.At(peak.x, peak.y);
  const int64_t apart = step.x + step.y * map.pitch;
  AxisScores axis;
#pragma GCC unroll 5
  for (int offset = -2; offset <= 2; ++offset) {
    const int64_t at = along + offset;
    const bool isOutside = at < 0 || at >= size;
    const RawScore value = isOutside ? kNotScored : static_cast<RawScore>(atPeak[offset * apart]);
    axis.scores[offset + 2] = value >= leastScore ? value : kNotScored;
    axis.isOutside[offset + 2] = isOutside;
    axis.overhangs[offset + 2] = !isOutside && isPeakInside && (at < inFirst || at > inLast);
  }
  return axis;
}

// Beside a higher neighbour the vertex could lie anywhere.
bool IsPeakBetween(int before, int middle, int after) {
  return std::min(before, after) >= 1 && middle >= std::max(before, after);
}

// The vertex through the peak and the two elements on its inner side, `inward` being 1 or -1. Since the peak scores at
// least as well as the next of them, the vertex lies at most half an element toward them; one that lies the other way
// is taken to be the peak itself, since a pattern that lay further out would have its peak there or beyond.
std::optional<Vertex1D> FitInnerSide(const AxisScores& axis, int inward) {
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

// The vertex along one axis: the parabola through the peak and its two neighbours, or, where the neighbour on one
// side lies outside the map, through the peak and the two elements on the other side.
std::optional<Vertex1D> FitAxis(const AxisScores& axis) {
  if (IsPeakBetween(axis[-1], axis[0], axis[1])) return FitParabola1D(axis[-1], axis[0], axis[1]);
  if (axis.IsOutside(-1) == axis.IsOutside(1)) return std::nullopt;
  return FitInnerSide(axis, axis.IsOutside(-1) ? 1 : -1);
}

// The element of nine scores that scores highest, as a step from the middle one; of equal ones the middle one.
PixelPoint HighestOfNine(const std::array<int, 9>& z) {
  int highest = kCentre;
  for (int index = 0; index < 9; ++index) {
    if (z[index] > z[highest]) highest = index;
  }
  return {highest % 3 - 1, highest / 3 - 1};
}

// The top of nine scores whose middle one scores highest: the parabolas along the axes, replaced by the surface through
// all nine where it has a top within the middle element that scores nearly as high as the middle element. A textured
// pattern's ridge may run aslant, so that the scores along one axis alone peak aside.
Point2D TopOfNine(const std::array<int, 9>& z) {
  const Point2D alongAxes = {FitParabola1D(z[kLeft], z[kCentre], z[kRight]).offset,
                             FitParabola1D(z[kUp], z[kCentre], z[kDown]).offset};
  if (std::ranges::min(z) < 1) return alongAxes;
  const Vertex2D surface = FitQuadratic3x3(z);
  const bool hasTop = surface.offset.x != 0 && surface.offset.y != 0;
  return hasTop && surface.value >= kLeastShareAtTop * z[kCentre] ? surface.offset : alongAxes;
}

// The offset of the top of three scores along an axis: that of the parabola through them where the middle one is the
// highest, else half an element toward the higher neighbour.
double AxisOffsetOfThree(int before, int middle, int after) {
  if (middle >= std::max(before, after)) return FitParabola1D(before, middle, after).offset;
  return after > before ? kHalfElement : -kHalfElement;
}

// The offset of the top of the scores that the part of the model lying inside has around the peak. Where a neighbour
// scores higher, the top is sought around that neighbour, over the part that lies inside there and all round it.
// Nothing where the inner part cannot place the peak.
std::optional<Point2D> InnerPartOffset(const LevelPlacement& placement, PixelPoint peak) {
  const std::optional<std::array<int, 9>> around = InnerPartScoresAround(placement, peak);
  if (!around) return std::nullopt;
  const PixelPoint step = HighestOfNine(*around);
  if (step.x == 0 && step.y == 0) return TopOfNine(*around);
  const Point2D towardStep = {static_cast<double>(step.x), static_cast<double>(step.y)};
  const std::optional<std::array<int, 9>> beside = InnerPartScoresAround(placement, {peak.x + step.x, peak.y + step.y});
  if (beside && HighestOfNine(*beside) == PixelPoint{}) return TopOfNine(*beside) + towardStep;
  // Between the two, the pattern lies at least half an element toward the higher one; but a reduced level's inner part
  // says too little for that, and the map places the peak there.
  if (!placement.isFullSize) return std::nullopt;
  // Along an axis without a step, the scores through the peak still place it.
  const std::array<int, 9>& z = *around;
  return Point2D{step.x != 0 ? kHalfElement * towardStep.x : AxisOffsetOfThree(z[kLeft], z[kCentre], z[kRight]),
                 step.y != 0 ? kHalfElement * towardStep.y : AxisOffsetOfThree(z[kUp], z[kCentre], z[kDown])};
}

// An offset that puts the peak no further than `reach` beyond the elements at which the model lies wholly inside. The
// map's peak stays on the last of those however far a copy overhangs, since every place beyond takes in the black
// beyond the edge; the inner part is scored one element beyond it, so at full size its top is sought as far. A reduced
// level's element spans several pixels, and its few pixels place a copy too roughly to go beyond half of one.
Point2D KeptNearInside(Point2D offset, PixelPoint peak, const PositionBox& inside, double reach) {
  const auto kept = [&](double along, int64_t at, int64_t first, int64_t last) {
    const auto position = static_cast<double>(at);
    // A peak that overhangs along this axis already is not moved further out.
    return std::clamp(along, std::min(static_cast<double>(first) - reach - position, 0.0),
                      std::max(static_cast<double>(last) + reach - position, 0.0));
  };
  return {kept(offset.x, peak.x, inside.x0, inside.x1), kept(offset.y, peak.y, inside.y0, inside.y1)};
}

bool HasNeighbourOverhanging(const AxisScores& axis) { return axis.Overhangs(-1) || axis.Overhangs(1); }

void SetScore(double rawScore, CandidateRecord& candidate) {
  candidate.score = std::min<double>(rawScore + 0.5, kPerfectScore) * kInversePerfectScore * kFullScorePercent;
}

}  // namespace

bool KeepsWholeSums(const LevelRecord& model, const LevelParams& params) {
  return params.stepX == 1 && model.dontCareCount == 0 && model.width * model.height >= kLeastPixelsFromWholeSums;
}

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
                    const LevelPlacement& placement) {
  const PositionBox& inside = placement.inside;
  candidate.peakFits =
      placement.target.data != nullptr && x >= inside.x0 && x <= inside.x1 && y >= inside.y0 && y <= inside.y1;
  const AxisScores row = ScoresAlong(map, {x, y}, {1, 0}, inside.x0, inside.x1, leastScore);
  const AxisScores column = ScoresAlong(map, {x, y}, {0, 1}, inside.y0, inside.y1, leastScore);

  const std::optional<Vertex1D> across = FitAxis(row);
  const std::optional<Vertex1D> down = FitAxis(column);
  if (!across && !down) return;
  const double values = (across ? across->value : 0) + (down ? down->value : 0);
  SetScore(values / (across && down ? 2 : 1), candidate);

  // Beside an edge, the part of the model that lies inside at the peak and all round it places the peak; the map's
  // scores, of which those beyond the edge took in black, give only its score.
  const bool isBesideAnEdge = HasNeighbourOverhanging(row) || HasNeighbourOverhanging(column);
  if (isBesideAnEdge && placement.target.data != nullptr && placement.fitsInnerPart) {
    if (const std::optional<Point2D> inner = InnerPartOffset(placement, {x, y})) {
      const double reach = placement.isFullSize ? kOneElement : kHalfElement;
      candidate.position.Add(KeptNearInside(*inner, {x, y}, inside, reach));
      return;
    }
  }

  const Point2D alongAxes = {across ? across->offset : 0, down ? down->offset : 0};
  candidate.position.Add(alongAxes);

  // The surface takes all nine elements, and each must be in the map.
  const std::array<int, 9> z = ScoresAround(map, x, y, leastScore);
  const bool hasAllNine = !row.IsOutside(-1) && !row.IsOutside(1) && !column.IsOutside(-1) && !column.IsOutside(1);
  if (!hasAllNine || !IsPeakBetween(row[-1], row[0], row[1]) || !IsPeakBetween(column[-1], column[0], column[1]) ||
      std::ranges::min(z) < 1) {
    return;
  }
  const Point2D onSurface = FitQuadratic3x3(z).offset;
  if (onSurface.x != 0 && onSurface.y != 0) candidate.position.Add(onSurface - alongAxes);
}

}  // namespace kov::pat
