/*
 * Builds test images, models and score maps, and computes reference scores from integer sums. A
 * PixelSource yields a value for a coordinate, GuardedImage and TestModel store such values,
 * SumsAt adds up one model position, MapOf turns the sums into a map, and Pruned alters that map
 * by a skipping rule. TestMap is the output buffer for code under test: Read checks its canaries
 * and returns the same Scores form.
 */
#include "kernels/fixtures.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kov::test {
namespace {

constexpr int64_t kGapBetweenRows = 3;
constexpr uint8_t kJunk = 0xE7;

// Depends only on the seed and the coordinates, so a source can be evaluated at any point and in
// any order with the same result. Overflow simply wraps in unsigned arithmetic.
uint64_t Hash(uint64_t seed, uint64_t x, uint64_t y) {
  uint64_t h = seed * 0x9E3779B97F4A7C15 + x * 0xC2B2AE3D27D4EB4F + y * 0x165667B19E3779F9;
  for (int round = 0; round < 2; ++round) h = (h ^ (h >> 31)) * 0xD6E8FEB86659FD93;
  return h >> 32;
}

pat::ModelConstants ConstantsOf(const ExactSums& sums) {
  const auto n = static_cast<double>(sums.count);
  const auto sum = static_cast<double>(sums.modelSum);
  // The factor is 1 / 30000, the inverse of the scale in ExactScore.
  return {n, sum, (n * static_cast<double>(sums.modelSquares) - sum * sum) * 3.3333333333333335e-5};
}

void PruneRow(const std::vector<int>& full, const std::vector<int>& above, Pruning pruning, std::vector<int>& row) {
  const size_t width = full.size();
  for (size_t x = 0, end = 0; x < width; x = end) {
    size_t group = pruning == Pruning::kNeighbours ? 1 : 4;
    if (pruning == Pruning::kSixteensThenFours && x + 16 <= width) group = 16;
    end = std::min(x + group, width);
    // Looks at the result so far, in which a skipped position holds 1 and therefore does not make
    // its neighbour skip: under a non-zero row, 0, 9, 0, 5 becomes 0, 1, 0, 1.
    const bool leftIsZero = pruning == Pruning::kNeighbours && x > 0 && row[x - 1] == 0;
    if (leftIsZero || std::all_of(above.data() + x, above.data() + end, [](int score) { return score == 0; })) {
      std::fill(row.data() + x, row.data() + end, 1);
    } else if (pruning == Pruning::kFoursInsideRow) {
      // A short last group is moved left to stay four wide: at width 6 it covers 2 to 5 and
      // restores the full scores at 2 and 3 even if the group before was skipped. The row needs at
      // least four positions.
      std::copy(full.data() + end - 4, full.data() + end, row.data() + end - 4);
    }
  }
}

}  // namespace

PixelSource Noise(uint64_t seed, int lowest, int levels) {
  return [=](int64_t x, int64_t y) { return lowest + Hash(seed, x, y) % levels; };
}

PixelSource Flat(uint8_t value) {
  return [=](int64_t, int64_t) { return value; };
}

PixelSource Waves(uint64_t seed) {
  return [=](int64_t x, int64_t y) {
    // The sines keep the first part within 10 to 190 and the noise adds at most 39, so the values
    // fit a byte.
    return 100 + std::lround(50 * std::sin(0.11 * x + 0.05 * y + seed) + 40 * std::sin(0.4 * y - 0.03 * x)) +
           Hash(seed, x, y) % 40;
  };
}

PixelSource Speckles(uint64_t seed, int percent) {
  return [=](int64_t x, int64_t y) { return static_cast<int>(Hash(seed, x, y) % 100) < percent ? 255 : 0; };
}

PixelSource Shifted(const PixelSource& source, int64_t x, int64_t y) {
  return [=](int64_t i, int64_t j) { return source(x + i, y + j); };
}

PixelSource Tent() {
  // Rises from 0 at x = 0 to 210 at x = 7 and is back at 0 at x = 14; outside that range it is
  // negative and no longer fits a pixel.
  return [](int64_t x, int64_t) { return 30 * (7 - std::abs(x - 7)); };
}

bool Runs(pat::ProcessingPathFlags path) {
  return path != kAvx2Path || (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
}

GuardedImage::GuardedImage(int64_t width, int64_t height, const PixelSource& source, int64_t slack,
                           GuardedBuffer::Guard guard)
    : buffer_((width + kGapBetweenRows) * std::max<int64_t>(height - 1, 0) + width + slack, guard),
      view_{buffer_.Data(), width, height, width + kGapBetweenRows} {
  // Junk between the rows makes a kernel that takes in bytes past a row's end give a visibly
  // different result.
  std::memset(buffer_.Data(), kJunk, buffer_.Size());
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) view_.At(x, y) = source(x, y);
  }
}

TestModel::TestModel(int64_t width, int64_t height, const PixelSource& source, const PixelSource& careMask)
    : pixels_(width, height, source),
      mask_(width, height, careMask ? careMask : Flat(255)),
      wide_(RoundUp(width, 8) * height * sizeof(uint16_t)) {
  const pat::View<uint16_t> wide{wide_.Data<uint16_t>(), width, height, RoundUp(width, 8)};
  for (int64_t y = 0; y < height; ++y) std::copy_n(pixels_.View().Row(y), width, wide.Row(y));
  view_.pixels = pixels_.View();
  view_.wide = wide;
  if (careMask) view_.careMask = mask_.View();

  // SumsAt reads the model's pixels and mask through view_, so they must be set by now. The model
  // also serves as the image, at position 0, 0.
  const ExactSums all = SumsAt(view_.pixels, 0, 0, view_, 1);
  const ExactSums even = SumsAt(view_.pixels, 0, 0, view_, 2);
  view_.dontCareCount = width * height - all.count;
  // Step 2 visits the even coordinates, (width + 1) / 2 of them per row: 3 for a width of 5.
  view_.dontCareCount2 = (width + 1) / 2 * ((height + 1) / 2) - even.count;
  view_.step1 = ConstantsOf(all);
  view_.step2 = ConstantsOf(even);
}

ExactSums SumsAt(const pat::ImageView& image, int64_t x, int64_t y, const pat::ModelView& model, int64_t step) {
  ExactSums sums;
  for (int64_t j = 0; j < model.pixels.height; j += step) {
    for (int64_t i = 0; i < model.pixels.width; i += step) {
      if (model.careMask.data != nullptr && model.careMask.At(i, j) == 0) continue;
      const int64_t pixel = image.At(x + i, y + j);
      const int64_t modelPixel = model.pixels.At(i, j);
      sums.count += 1;
      sums.s1 += pixel;
      sums.s2 += pixel * pixel;
      sums.s12 += pixel * modelPixel;
      sums.modelSum += modelPixel;
      sums.modelSquares += modelPixel * modelPixel;
    }
  }
  return sums;
}

long double ExactScore(const ExactSums& sums) {
  const long double covariance = sums.count * sums.s12 - sums.s1 * sums.modelSum;
  const long double imageVariance = sums.count * sums.s2 - sums.s1 * sums.s1;
  const long double modelVariance = sums.count * sums.modelSquares - sums.modelSum * sums.modelSum;
  // A perfect match scores 30000 and a negative correlation 0. A flat window or model has
  // covariance 0, so the condition also avoids dividing by a zero variance.
  return covariance > 0 ? 30000 * covariance * covariance / (imageVariance * modelVariance) : 0;
}

Scores MapOf(const pat::ImageView& image, const pat::ModelView& model,
             const std::function<int(const ExactSums&)>& score) {
  Scores map(image.height - model.pixels.height + 1);
  for (int64_t y = 0; y < std::ssize(map); ++y) {
    for (int64_t x = 0; x + model.pixels.width <= image.width; ++x) map[y].push_back(score(SumsAt(image, x, y, model)));
  }
  return map;
}

// Rows are padded to a multiple of 4 elements, followed by a canary when asked for, and the map
// has a spare row above and below. An image smaller than the model still gets one position.
TestMap::TestMap(const pat::ImageView& image, const pat::ImageView& model, MapRows rows)
    : width_(std::max<int64_t>(image.width - model.width + 1, 1)),
      height_(std::max<int64_t>(image.height - model.height + 1, 1)),
      canariesPerRow_(rows == MapRows::kPadded ? 1 : 0),
      pitch_(RoundUp(width_, 4) + canariesPerRow_),
      elements_(pitch_ * (height_ + 2), kUntouched) {
  if (rows == MapRows::kTight) {
    EXPECT_EQ(width_ % 4, 0) << "a tight map has no room for padding lanes";
  }
}

Scores TestMap::Read() const {
  Scores map;
  for (int64_t y = -1; y <= height_; ++y) {
    const uint16_t* row = elements_.data() + (y + 1) * pitch_;
    const bool inside = y >= 0 && y < height_;
    if (inside) map.emplace_back(row, row + width_);
    // Padding lanes may be overwritten: in a padded map of width 5, lanes 5 to 7 are ignored and 8
    // is checked. In the spare rows every element has to be intact.
    for (int64_t x = inside ? pitch_ - canariesPerRow_ : 0; x < pitch_; ++x) {
      EXPECT_EQ(row[x], kUntouched) << "at " << x << ", " << y;
    }
  }
  return map;
}

bool TestMap::IsUntouched() const { return std::ranges::count(elements_, kUntouched) == std::ssize(elements_); }

Scores Pruned(const Scores& full, Pruning pruning, const std::vector<size_t>& bandStarts) {
  Scores map = full;
  for (size_t y = 0; y < map.size(); ++y) {
    // Works downwards because a row depends on the pruned row above it, not on the full one. Row 0
    // has no row above and must be listed in bandStarts.
    if (std::ranges::count(bandStarts, y) == 0) PruneRow(full[y], map[y - 1], pruning, map[y]);
  }
  return map;
}

uint32_t RunWithFloatControl(uint32_t control, const std::function<void()>& work) {
  const uint32_t saved = _mm_getcsr();
  _mm_setcsr(control);
  work();
  // Taken before the caller's value goes back, so the result shows what the work did to the
  // register.
  const uint32_t after = _mm_getcsr();
  _mm_setcsr(saved);
  return after;
}

}  // namespace kov::test
