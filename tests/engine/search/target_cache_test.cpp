/*
 * Checks that a search through the target cache gives what a search without it gives, and when the
 * cache may serve old pixels. The first test drives TargetCache directly and compares its pyramid
 * levels with Halved, a plain reference version. The others go through Find, where a Result with
 * targetCacheMode on carries the cached data from one call to the next, so the order of the calls
 * matters.
 */
#include "engine/search/target_cache.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/engine_fixture.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace pat;

// Each output pixel is the mean of a 2 by 2 block, with halves rounded up: a sum of 6 gives (6 +
// 2) / 4 = 2. An odd last column or row is dropped, so a width of 301 becomes 150.
Picture Halved(const Picture& picture) {
  Picture half(picture.width / 2, picture.height / 2);
  for (int64_t y = 0; y < half.height; ++y) {
    for (int64_t x = 0; x < half.width; ++x) {
      const int upper = picture.At(2 * x, 2 * y) + picture.At(2 * x + 1, 2 * y);
      const int lower = picture.At(2 * x, 2 * y + 1) + picture.At(2 * x + 1, 2 * y + 1);
      half.At(x, y) = static_cast<uint8_t>((upper + lower + 2) / 4);
    }
  }
  return half;
}

TEST(TargetCache, GivesTheMeansOfTheRegionWhateverItHeldBefore) {
  const Picture pictures[] = {RenderBackground(301, 263, 1), RenderBackground(301, 263, 2)};
  const HostImage images[] = {ToImage(pictures[0]), ToImage(pictures[1])};
  std::mt19937 random(1);
  TargetCache cache;
  for (int round = 0; round < 300; ++round) {
    // The image changes every 50 rounds, so the cache meets both a moved region on the same image
    // and a new image.
    const int which = round / 50 % 2;
    // Corners are multiples of 4 up to 32. The largest region ends at 32 + 257 = 289 of 301
    // columns and 32 + 227 = 259 of 263 rows, so none leaves the picture.
    const PixelPoint corner = {static_cast<int64_t>(random() % 9 * 4), static_cast<int64_t>(random() % 9 * 4)};
    const PixelRect region = round % 4 == 0 ? PixelRect{0, 0, 301, 263}
                                            : PixelRect{corner.x, corner.y, static_cast<int64_t>(8 + random() % 250),
                                                        static_cast<int64_t>(8 + random() % 220)};
    // The modulus must not be zero, so even the smallest region, 8 by 8, needs a highest level of
    // at least 1.
    const int top = static_cast<int>(1 + random() % HighestTargetLevel({region.width, region.height}));
    // The same cache is filled by the plain and the SIMD path in turn, so both have to give
    // identical bytes.
    const auto flags = round % 3 == 0 ? ProcessingPathFlags::kPlain : GetSimdFlags();
    TargetPyramid pyramid;
    ASSERT_EQ(cache.Provide(images[which], region, top, flags, pyramid), Status::kOk);

    Picture expected = pictures[which].Crop(region.x, region.y, region.width, region.height);
    for (int level = 1; level <= top; ++level) {
      // Every level is made from the rounded level below it, not from the full picture, because
      // rounding twice differs from rounding once.
      expected = Halved(expected);
      ASSERT_EQ(ToPicture(pyramid.levels[level].pixels), expected) << "round " << round << ", level " << level;
    }
  }
}

TEST(TargetCache, CachedFindsEqualFreshOnes) {
  const Workpiece workpieces[] = {{100, 100, 1}, {100, 100, 2}, {40, 52, 3}};
  Picture scene = RenderBackground(400, 330);
  Place(scene, workpieces[0], {120.4, 110.7});
  Place(scene, workpieces[1], {270.2, 210.1});
  Place(scene, workpieces[2], {130.9, 240.3});
  const HostImage image = ToImage(scene);
  const Model models[] = {Model(workpieces[0]), Model(workpieces[1]), Model(workpieces[2])};
  const Result cached;
  cached->targetCacheMode = K_ON;
  std::mt19937 random(2);
  for (int round = 0; round < 120; ++round) {
    const Model& model = models[random() % 3];
    // Values run from 70 to 109, so a window ends at column 319 and row 289 at most, within the
    // 400 by 330 scene.
    const auto coordinate = [&] { return static_cast<int64_t>(70 + random() % 40); };
    model.SetWindow(random() % 2 == 0 ? PixelRect{} : PixelRect{coordinate(), coordinate(), 210, 180});
    model->borderMode = random() % 3 == 0 ? K_OFF : K_BORDER_OVERHANG;
    model->settings.scoreSignMode = random() % 4 == 0 ? K_SIGN_IGNORED : kNotSet;
    // Ending at the top level shows every difference in its pixels and window sums.
    model->settings.lastLevel = random() % 2 == 0 ? 7 : kNotSet;
    model->settings.acceptance = 5;
    model->settings.number = 4;
    // The mask lasts for the rest of the round, so both searches below run with the same CPU
    // features.
    const FeatureMaskScope mask(random() % 4 == 0 ? 0 : kAllFeatures);
    ASSERT_EQ(Find(image, model, cached), Find(image, model)) << "round " << round;
  }
}

TEST(TargetCache, KeepsNoWindowSumsForAWindowThatMovedWithinItsRegion) {
  const Picture scene = RenderBackground(120, 120);
  const HostImage image = ToImage(scene);
  const Model model(scene.Crop(50, 50, 21, 21));
  model->settings.firstLevel = 0;
  const Result cached;
  cached->targetCacheMode = K_ON;
  // The second search finds what the first left in the result. Window sums kept from 54 would
  // belong to positions one pixel further left.
  for (const int64_t x : {54, 55}) {
    model.SetWindow({x, 54, 12, 12});
    EXPECT_EQ(Find(image, model, cached), Find(image, model)) << x;
  }
}

TEST(TargetCache, ServesAnImageUntilItIsMarkedAsChangedOrForgotten) {
  const Workpiece workpiece;
  const Model model(workpiece);
  model->settings.lastLevel = 2;  // so that only the pyramid is read
  Picture memory(200, 120);
  // The image wraps the memory of the picture, so drawing into it changes the image without the
  // library being told.
  const HostImage image(HostBufCreate2d(memory.pixels.data(), {memory.width, memory.height}, memory.width));
  const Result result;
  result->targetCacheMode = K_ON;
  const auto foundAfterMovingTo = [&](double x, bool markChanged) {
    std::ranges::fill(memory.pixels, 0);
    Place(memory, workpiece, {x, 60});
    if (markChanged) MarkImageChanged(image);
    // A search that ends at level 2 gives a coarse position, so it is rounded to the nearest 10
    // before it is compared.
    return std::round(Find(image, model, result).at(0).x / 10) * 10;
  };

  EXPECT_EQ(foundAfterMovingTo(50, false), 50);
  // The workpiece is at 70 by now, but without a mark the pyramid of the previous call is served
  // and the answer stays 50.
  EXPECT_EQ(foundAfterMovingTo(70, false), 50);
  EXPECT_EQ(foundAfterMovingTo(90, true), 90);
  result->forgetAfterSearch = true;
  ForgetCachedTarget(*result);
  EXPECT_EQ(foundAfterMovingTo(110, false), 110);
  {
    // The first allocation inside this block would fail. None happens, so forgetting drops the
    // contents but keeps the memory.
    const FailingAllocationScope firstAllocation(1);
    EXPECT_EQ(foundAfterMovingTo(130, false), 130);
    EXPECT_FALSE(firstAllocation.HasFailed()) << "the memory is kept";
  }
  result->forgetAfterSearch = false;
  // The flag is off again, yet the previous search still forgot its target at its end, so this one
  // reads the new pixels.
  EXPECT_EQ(foundAfterMovingTo(60, false), 60);
  result->targetCacheMode = K_DEFAULT;
  // The pyramid with the workpiece at 60 was kept by the last call, but the default mode neither
  // reads it nor leaves a workspace behind.
  EXPECT_EQ(foundAfterMovingTo(150, false), 150);
  EXPECT_EQ(result->workspace, nullptr);
}

}  // namespace
}  // namespace kov::test
