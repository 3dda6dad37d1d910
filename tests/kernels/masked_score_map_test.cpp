/*
 * Checks the SSE and AVX2 masked score maps against scores worked out one position at a time from
 * exact integer sums. FullScan gives the unpruned map, PrunedScan derives from it what a scan that
 * skips next to zeros leaves, and ExpectMap runs the kernel and compares whole maps. The pruned
 * result depends on how rows are split into bands, so the tests that prune fix the worker count
 * first.
 */
#include "kernels/masked_score_map.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kernels/fixtures.h"
#include "support/host_scopes.h"

namespace kov::pat {
namespace {

using namespace test;

// The sums stay integers up to the casts. Windows without contrast, negative correlations and a
// mask that keeps no pixel all give 0 before any division.
Scores FullScan(const ImageView& image, const ModelView& model) {
  return MapOf(image, model, [&](const ExactSums& sums) {
    const ModelConstants& constants = model.step1;
    const double numerator = static_cast<double>(sums.count * sums.s12 - sums.modelSum * sums.s1);
    const double denominator = static_cast<double>(sums.count * sums.s2 - sums.s1 * sums.s1) * constants.k;
    return numerator > 0 && denominator > 0 ? static_cast<int>(numerator * numerator / denominator + 0.5) : 0;
  });
}

// Only computed zeros spread, skipped ones do not. A first row of 5, 0, 9, 4 becomes 5, 0, 0, 4:
// the 0 in column 1 wipes out the 9, which is then passed over and so cannot touch the 4. In the
// next row, columns 0 to 2 become 0.
Scores PrunedScan(const Scores& full, const std::vector<int64_t>& bandStarts = {0}) {
  constexpr int kNotComputed = -1;
  const int64_t width = std::ssize(full[0]);
  Scores map(full.size(), std::vector<int>(width, kNotComputed));
  for (int64_t y = 0; y < std::ssize(map); ++y) {
    // A zero in the last row of a band leaves the next band alone.
    const bool bandGoesOn = y + 1 < std::ssize(map) && std::ranges::count(bandStarts, y + 1) == 0;
    for (int64_t x = 0; x < width; ++x) {
      if (map[y][x] != kNotComputed) continue;
      map[y][x] = full[y][x];
      if (map[y][x] > 0) continue;
      if (x + 1 < width) map[y][x + 1] = 0;
      for (int64_t below = std::max<int64_t>(x - 1, 0); bandGoesOn && below <= x + 1 && below < width; ++below) {
        map[y + 1][below] = 0;
      }
    }
  }
  return map;
}

void ExpectMap(const ImageView& image, const ModelView& model, Evaluation evaluation, const Scores& expected) {
  for (const ProcessingPathFlags path : {kSsePath, kAvx2Path}) {
    if (!Runs(path)) continue;
    TestMap map(image, model.pixels);
    // An invalid operation or a division by zero inside the kernel would trap here.
    RunWithFloatControl(kTrapInvalidAndDivide, [&] {
      EXPECT_TRUE(ComputeMaskedScoreMap({image, model, map.View()}, path, evaluation));
    });
    EXPECT_EQ(map.Read(), expected) << "model " << model.pixels.width << " x " << model.pixels.height;
  }
}

TEST(MaskedScoreMap, EqualsAScanOfSinglePositions) {
  const WorkerCountScope oneWorker(1);
  const PixelSource diamond = [](int64_t x, int64_t y) { return std::abs(x - 5) + std::abs(y - 4) < 4 ? 255 : 0; };
  const PixelSource masks[] = {Speckles(1, 50), Speckles(2, 95), diamond, Flat(0)};
  for (int64_t width = 1; width <= 70; ++width) {
    const PixelSource source = width % 3 == 0 ? Noise(width, 100, 2) : Waves(width);
    const GuardedImage image(width + width * 29 % 140, 22, source, 8);
    const TestModel model(width, 2 + width % 9, Shifted(source, 3, 2), masks[width % 7 % 4]);
    const Scores full = FullScan(image.View(), model.View());
    ExpectMap(image.View(), model.View(), Evaluation::kFull, full);
    ExpectMap(image.View(), model.View(), Evaluation::kPruned, PrunedScan(full));
  }
}

TEST(MaskedScoreMap, ServesModelsUpToTheLimitOf32BitSums) {
  const GuardedImage image(380, 181, Noise(1, 250, 6), 8);
  const auto without = [](int64_t pixels) {
    return [=](int64_t x, int64_t y) { return y == 7 && x < pixels ? 0 : 255; };
  };
  // Of 66420 pixels 66051 count. At 255 squared each they sum to 4294966275, just below 2^32; one
  // more, as in the model below, would not fit.
  const TestModel largest(369, 180, Shifted(Noise(1, 250, 6), 2, 1), without(369));
  ExpectMap(image.View(), largest.View(), Evaluation::kFull, FullScan(image.View(), largest.View()));

  const TestModel tooLarge(369, 180, Noise(1), without(368));
  TestMap map(image.View(), tooLarge.View().pixels);
  EXPECT_FALSE(ComputeMaskedScoreMap({image.View(), tooLarge.View(), map.View()}, kSsePath, Evaluation::kFull));
  EXPECT_FALSE(ComputeMaskedScoreMap({image.View(), largest.View(), map.View()}, kPlainPath, Evaluation::kFull));
  EXPECT_TRUE(map.IsUntouched());
}

TEST(MaskedScoreMap, ThreadsPruneEachBandOnItsOwn) {
  const WorkerCountScope workers(4);
  const SplitEverythingScope split;
  const GuardedImage image(90, 30, Noise(1), 8);
  const TestModel model(9, 8, Noise(2), Speckles(3, 80));
  // The 23 rows of positions fall into three bands of 5 and a last one of 8.
  ExpectMap(image.View(), model.View(), Evaluation::kPruned,
            PrunedScan(FullScan(image.View(), model.View()), {0, 5, 10, 15}));

  // Three rows are too few for four workers and are expected to be pruned as a single band.
  const ImageView threeRows = image.View().Window(0, 0, 90, 10);
  ExpectMap(threeRows, model.View(), Evaluation::kPruned, PrunedScan(FullScan(threeRows, model.View())));
}

}  // namespace
}  // namespace kov::pat
