/*
 * Fills a destination by mapping each of its pixels back into the source and sampling there. Warp
 * picks the sampler, and WarpWith the route: affine maps of moderate reach step along rows in
 * fixed point, while the rest are mapped pixel by pixel in floating point. The affine route
 * narrows each row to the columns inside the source, then to those whose taps all lie within it,
 * so that only the row's ends pay for clamping. Both routes add the sampler's bias once, before
 * sampling.
 */
#include "host/processing/warp.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "host/api/numbers.h"
#include "host/api/processor.h"
#include "host/processing/samplers.h"

namespace kov::host {
namespace {

// Positions up to this many pixels from the origin, and differences between them, fit in fixed point.
constexpr double kMaxCoordinate = 1 << 29;

// Rounds to the nearest unit, halves away from zero: a scaled value of 2.6 becomes 3.1 and then 3,
// and -2.6 becomes -3.1 and then -3.
int64_t ToFixed(double value) { return Truncate(value * kOnePixel + std::copysign(0.5, value)); }
FixedPoint ToFixed(RealPoint point) { return {ToFixed(point.x), ToFixed(point.y)}; }

// The columns [begin, end) of a destination row.
struct Span {
  int64_t begin;
  int64_t end;
};

// The positions with low <= p < high in both coordinates.
struct Window {
  FixedPoint low;
  FixedPoint high;
};

// The source positions of a destination row.
struct Line {
  FixedPoint start;
  FixedPoint step;

  // Whole-number arithmetic makes this exact, so adding step repeatedly, as SampleInterior does,
  // arrives at the same positions.
  FixedPoint At(int64_t column) const { return {start.x + column * step.x, start.y + column * step.y}; }
};

// Division truncates toward zero, which already rounds negative values up. Only a positive
// remainder needs the extra one: 7 / 2 gives 4, and -7 / 2 gives -3.
int64_t DivideUp(int64_t value, int64_t positiveDivisor) {
  return value / positiveDivisor + (value % positiveDivisor > 0 ? 1 : 0);
}

// The part of a span in which low <= start + column * step < high. An empty one still lies within the span.
Span Narrow(Span span, int64_t start, int64_t step, int64_t low, int64_t high) {
  // Mirrors the line so that the divisor below is positive. For whole numbers, low <= p < high is
  // the same as 1 - high <= -p < 1 - low; the range 0 to 9 turns into -9 to 0.
  if (step < 0) return Narrow(span, -start, -step, 1 - high, 1 - low);
  // Without a step, all columns share one position, so the span is kept whole or emptied.
  if (step == 0) return start >= low && start < high ? span : Span{span.begin, span.begin};
  // With start -5, step 2, low 0 and high 10, the columns are [3, 8): column 3 is at 1, column 7
  // at 9 and column 8 already at 11. Clamping the end to at least begin keeps an empty result in
  // order.
  const int64_t begin = std::clamp(DivideUp(low - start, step), span.begin, span.end);
  return {begin, std::clamp(DivideUp(high - start, step), begin, span.end)};
}

Span Narrow(Span span, const Line& line, const Window& window) {
  const Span withinX = Narrow(span, line.start.x, line.step.x, window.low.x, window.high.x);
  return Narrow(withinX, line.start.y, line.step.y, window.low.y, window.high.y);
}

// Takes a position that includes the sampler's bias.
template <typename Sampler>
uint8_t SampleNearEdge(const View& source, FixedPoint position) {
  return Sampler::Sample(position, [&](int dx, int dy) {
    // The shift rounds down for negative positions too, so the remaining fraction is never
    // negative. Clamping each tap repeats the edge pixels beyond the source.
    const int64_t x = std::clamp<int64_t>((position.x >> kFractionBits) + dx, 0, source.width - 1);
    const int64_t y = std::clamp<int64_t>((position.y >> kFractionBits) + dy, 0, source.height - 1);
    return Row(source, y)[x];
  });
}

template <typename Sampler>
void SampleInterior(const InteriorRun run) {  // by value: byte stores could alias a reference
  // No tap is clamped here, so the run must hold only positions that Interior admits.
  FixedPoint position = run.start;
  for (int64_t i = 0; i < run.count; ++i) {
    const uint8_t* pixel = run.source + (position.y >> kFractionBits) * run.pitch + (position.x >> kFractionBits);
    run.destination[i] = Sampler::Sample(position, [&](int dx, int dy) { return pixel[dy * run.pitch + dx]; });
    position = {position.x + run.step.x, position.y + run.step.y};
  }
}

// Splits each row into what lies outside the source, near its edge and in its interior, which needs no test per pixel.
template <typename Sampler>
class AffineWarp {
 public:
  explicit AffineWarp(const WarpJob& job) : job_(job), useAvx2_(CanUseAvx2(job.source)) {}

  void Run() const {
    const auto& m = job_.toSource.m;
    // The elements m[0] and m[3] tell how far the source position moves per destination column.
    // Rounding the step adds an error of at most half a unit per column, but it ends with the row,
    // since each row's start is computed afresh.
    const FixedPoint step = ToFixed({m[0], m[3]});
    for (int64_t y = 0; y < job_.destination.height; ++y) {
      const FixedPoint start = ToFixed({m[1] * static_cast<double>(y) + m[2], m[4] * static_cast<double>(y) + m[5]});
      WarpRow({{start.x + Sampler::kBias, start.y + Sampler::kBias}, step}, Row(job_.destination, y));
    }
  }

 private:
  // The vector loop is bilinear only and keeps byte offsets in 32 bits, hence the limit on the
  // source's extent.
  static bool CanUseAvx2(const View& source) {
    return std::is_same_v<Sampler, BilinearSampler> && source.pitch * source.height <= INT32_MAX &&
           (HostCacheInquire(ProcessorItem::kFeatures) & kFeatureAvx2) != 0;
  }

  // Pixels reach half a pixel around their centers, so a width of 4 covers -0.5 up to, but not
  // including, 3.5. The bias is added because the line's positions already contain it.
  Window Inside() const {
    constexpr int64_t kEdge = Sampler::kBias - kOnePixel / 2;
    return {{kEdge, kEdge}, {kEdge + job_.source.width * kOnePixel, kEdge + job_.source.height * kOnePixel}};
  }

  // Leaves room for the taps on both sides. With one tap before, two after and a width of 8, the
  // whole part may be 1 to 5, so the taps stay within 0 to 7. If the source is too small for that,
  // the window is empty and WarpEdge does all the work.
  Window Interior() const {
    constexpr int64_t kLow = Sampler::kTapsBefore * kOnePixel;
    return {{kLow, kLow},
            {(job_.source.width - Sampler::kTapsAfter) * kOnePixel,
             (job_.source.height - Sampler::kTapsAfter) * kOnePixel}};
  }

  void WarpRow(const Line& line, uint8_t* row) const {
    const Span all{0, job_.destination.width};
    const Span inside = job_.border == Border::kRepeatEdge ? all : Narrow(all, line, Inside());
    // Narrowing inside, and not the whole row, makes interior a part of it, so the three pieces
    // below cover inside without gap or overlap, even when interior is empty.
    const Span interior = Narrow(inside, line, Interior());
    if (job_.border == Border::kZero) {
      std::memset(row, 0, inside.begin);
      std::memset(row + inside.end, 0, all.end - inside.end);
    }
    WarpEdge(line, {inside.begin, interior.begin}, row);
    WarpInterior(line, interior, row);
    WarpEdge(line, {interior.end, inside.end}, row);
  }

  void WarpEdge(const Line& line, Span span, uint8_t* row) const {
    for (int64_t x = span.begin; x < span.end; ++x) row[x] = SampleNearEdge<Sampler>(job_.source, line.At(x));
  }

  void WarpInterior(const Line& line, Span span, uint8_t* row) const {
    const InteriorRun run{job_.source.pixels, job_.source.pitch, line.At(span.begin),
                          line.step,          row + span.begin,  span.end - span.begin};
    // The vector loop's last group ends with the run, so a run shorter than one group would make
    // it start before the run.
    useAvx2_&& run.count >= kAvx2WarpLanes ? WarpBilinearAvx2(run) : SampleInterior<Sampler>(run);
  }

  // Held by reference: the job must outlive this object.
  const WarpJob& job_;
  bool useAvx2_;
};

// For perspective, and for matrices that lead too far out for fixed point or are not finite.
template <typename Sampler>
void WarpPixelByPixel(const WarpJob& job) {
  const RealPoint end{static_cast<double>(job.source.width) - 0.5, static_cast<double>(job.source.height) - 0.5};
  // Brings a position into a range that fixed point can hold. The comparison is false for NaN,
  // which therefore becomes -0.5, as does minus infinity; plus infinity becomes high.
  const auto limited = [](double value, double high) { return value >= -0.5 ? std::min(value, high) : -0.5; };
  for (int64_t y = 0; y < job.destination.height; ++y) {
    uint8_t* row = Row(job.destination, y);
    for (int64_t x = 0; x < job.destination.width; ++x) {
      const RealPoint at = job.toSource.Apply({static_cast<double>(x), static_cast<double>(y)});
      const bool inside = at.x >= -0.5 && at.x < end.x && at.y >= -0.5 && at.y < end.y;
      if (inside || job.border == Border::kRepeatEdge) {
        const FixedPoint position = ToFixed({limited(at.x, end.x), limited(at.y, end.y)});
        row[x] = SampleNearEdge<Sampler>(job.source, {position.x + Sampler::kBias, position.y + Sampler::kBias});
      } else if (job.border == Border::kZero) {
        row[x] = 0;
      }
    }
  }
}

// Each reach bounds the size of one source coordinate over the whole destination. NaN and infinity
// fail the strict comparison, as does a shift of 2^29 pixels, and so take the floating-point
// route.
bool FitsFixedPoint(const WarpJob& job) {
  const auto& m = job.toSource.m;
  const auto reach = [&](int row) {
    return std::abs(m[row]) * static_cast<double>(job.destination.width) +
           std::abs(m[row + 1]) * static_cast<double>(job.destination.height) + std::abs(m[row + 2]);
  };
  return job.toSource.IsAffine() && reach(0) < kMaxCoordinate && reach(3) < kMaxCoordinate;
}

template <typename Sampler>
void WarpWith(const WarpJob& job) {
  FitsFixedPoint(job) ? AffineWarp<Sampler>(job).Run() : WarpPixelByPixel<Sampler>(job);
}

}  // namespace

void Warp(const WarpJob& job) {
  switch (job.interpolation) {
    case Interpolation::kBilinear:
      return WarpWith<BilinearSampler>(job);
    case Interpolation::kBicubic:
      return WarpWith<BicubicSampler>(job);
    case Interpolation::kNearest:
      // Nearest shares the call below with values that the switch does not list.
      break;
  }
  WarpWith<NearestSampler>(job);
}

}  // namespace kov::host
