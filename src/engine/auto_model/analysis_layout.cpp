#include "engine/auto_model/analysis_layout.h"

#include <algorithm>

namespace kov::pat {
namespace {

constexpr int64_t kReducedModelSide = 32;
constexpr int64_t kWidthMultiple = 4;

// The area is the image without its border, cut down on both sides to a multiple of `multiple`.
AxisLayout AxisAtFullSize(int64_t image, int64_t border, int64_t multiple, int64_t model, int64_t radius) {
  const int64_t inner = std::max<int64_t>(image - 2 * border, 0);
  const int64_t excess = inner % multiple;
  const bool isBounded = radius != K_DEFAULT;
  const AxisLengths lengths{inner - excess, model, isBounded ? radius : 0};
  return {border + excess / 2, isBounded, lengths, lengths};
}

// No sum is formed, because the model and the radius may be of any size.
bool HasRoom(const AxisLengths& lengths) {
  return lengths.model <= lengths.area && lengths.radius <= (lengths.area - lengths.model) / 2;
}

double ReductionFor(const AutoModelRequest& request) {
  const int64_t shorterSide = std::min(request.size.width, request.size.height);
  if (shorterSide <= kReducedModelSide || request.mode.IsFullSize()) return 1;
  return static_cast<double>(shorterSide) / kReducedModelSide;
}

int64_t Scaled(int64_t length, double factor) { return Truncate(static_cast<double>(length) * factor); }

AxisLengths Scaled(const AxisLengths& lengths, double factor) {
  return {Scaled(lengths.area, factor), Scaled(lengths.model, factor), Scaled(lengths.radius, factor)};
}

// A rival counts up to twice the radius away: the pattern may move one radius away from the search window's middle
// while the rival moves into its edge.
Stretch RivalsOf(const AxisLayout& axis, int64_t start) {
  const AxisLengths& lengths = axis.reduced;
  if (!axis.isBounded) return {0, lengths.area};
  const int64_t first = std::max<int64_t>(start - 2 * lengths.radius, 0);
  const int64_t last = std::min(start + 2 * lengths.radius, lengths.area - lengths.model);
  return {first + lengths.Centre(), last - first + 1};
}

GridLine LineAt(const AxisLayout& axis, int64_t start) {
  const AxisLengths& lengths = axis.reduced;
  return {{std::min(start, lengths.LastStart()), lengths.model}, start + lengths.Centre(), RivalsOf(axis, start)};
}

Stretch ModelStretch(const AxisLayout& axis, int64_t startInArea) {
  return {axis.origin + std::clamp(startInArea, axis.full.radius, axis.full.LastStart()), axis.full.model};
}

// A length of 0 reaches to the edge of any image.
Stretch SearchStretch(const AxisLayout& axis, Stretch model) {
  if (!axis.isBounded) return {0, 0};
  return {model.start + axis.full.Centre() - axis.full.radius, 2 * axis.full.radius + 1};
}

}  // namespace

int64_t AxisLayout::GridStep() const { return std::max<int64_t>(reduced.model / 2, 1); }

std::vector<GridLine> AxisLayout::GridLines() const {
  const int64_t step = GridStep();
  std::vector<GridLine> lines;
  int64_t reached = 0;  // by the last window and its radius
  for (int64_t start = reduced.radius + step - reduced.Centre(); reached + step < reduced.area - 1; start += step) {
    lines.push_back(LineAt(*this, start));
    reached = start + reduced.model - 1 + reduced.radius;
  }
  lines.push_back(LineAt(*this, reduced.LastStart()));
  return lines;
}

ModelPlace AnalysisLayout::PlaceOf(PixelPoint corner) const {
  const Stretch columns = ModelStretch(x, Scaled(corner.x, reduction));
  const Stretch rows = ModelStretch(y, Scaled(corner.y, reduction));
  return {RectOf(columns, rows), RectOf(SearchStretch(x, columns), SearchStretch(y, rows))};
}

std::optional<AnalysisLayout> PlanAnalysis(const AutoModelRequest& request, PixelSize image, PixelSize border) {
  AnalysisLayout layout{AxisAtFullSize(image.width, border.width, kWidthMultiple, request.size.width, request.radiusX),
                        AxisAtFullSize(image.height, border.height, 1, request.size.height, request.radiusY),
                        ReductionFor(request)};
  if (!HasRoom(layout.x.full) || !HasRoom(layout.y.full)) return std::nullopt;

  layout.x.reduced = Scaled(layout.x.full, 1 / layout.reduction);
  layout.y.reduced = Scaled(layout.y.full, 1 / layout.reduction);
  layout.x.reduced.area = RoundUp(layout.x.reduced.area, kWidthMultiple);
  return layout;
}

}  // namespace kov::pat
