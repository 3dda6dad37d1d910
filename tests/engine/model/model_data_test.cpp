/*
 * Checks how a pattern becomes a pyramid of levels, and how such models are masked, turned, copied
 * out and freed. Reduce works out each coarser level independently in floating point, and
 * ExpectLevel compares a level of the engine with it, using ExpectSums for the constants derived
 * from the pixels. The tests of turned models reuse that comparison, or use flat grey, where a
 * wrong pixel shows up in the sums. The last tests cover the copying and normalizing of plain
 * images.
 */
#include "engine/model/model_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine_fixture.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace pat;

struct Reduced {
  Picture pixels;
  Picture care;
};

// The binomial mean of the pixels that count, where these have at least 13 of its 16 weights; else 0 and don't-care.
Reduced Reduce(const Reduced& finer) {
  Reduced half = {{finer.pixels.width / 2, finer.pixels.height / 2}, {finer.pixels.width / 2, finer.pixels.height / 2}};
  for (int64_t y = 0; y < half.pixels.height; ++y) {
    for (int64_t x = 0; x < half.pixels.width; ++x) {
      double sum = 0;
      int weights = 0;
      for (const int dy : {-1, 0, 1}) {
        for (const int dx : {-1, 0, 1}) {
          // The edge pixel is repeated to the left and above. To the right and below nothing needs
          // clamping, as 2 * x + 1 stays inside a width that was halved rounding down.
          const int64_t column = std::max<int64_t>(2 * x + dx, 0);
          const int64_t row = std::max<int64_t>(2 * y + dy, 0);
          const int weight = finer.care.At(column, row) != 0 ? (2 - std::abs(dx)) * (2 - std::abs(dy)) : 0;
          sum += weight * finer.pixels.At(column, row);
          weights += weight;
        }
      }
      // The weights are 4 in the centre, 2 beside it and 1 in the corners. Losing a side and a
      // corner neighbour leaves 13, which still counts; losing a whole edge (1 + 2 + 1) or the
      // centre leaves 12.
      if (weights < 13) continue;
      half.pixels.At(x, y) = static_cast<uint8_t>(std::floor(sum / weights + 0.5));
      half.care.At(x, y) = 255;
    }
  }
  return half;
}

void ExpectSums(const ModelConstants& constants, int64_t dontCareCount, const Reduced& level, int64_t step) {
  double count = 0, sum = 0, squares = 0;
  int64_t ignored = 0;
  for (int64_t y = 0; y < level.pixels.height; y += step) {
    for (int64_t x = 0; x < level.pixels.width; x += step) {
      // The care values here are 0 or 255, so this is exactly 0 or 1 and the sums stay whole
      // numbers that can be compared for equality.
      const double used = level.care.At(x, y) / 255.0;
      ignored += used == 0 ? 1 : 0;
      count += used;
      sum += used * level.pixels.At(x, y);
      squares += used * level.pixels.At(x, y) * level.pixels.At(x, y);
    }
  }
  EXPECT_EQ(dontCareCount, ignored);
  EXPECT_EQ(constants.pixelCount, count);
  EXPECT_EQ(constants.sum, sum);
  EXPECT_DOUBLE_EQ(constants.k, (count * squares - sum * sum) / 30000);
}

void ExpectLevel(const LevelRecord& level, const Reduced& expected) {
  const ModelView view = level.AsModelView();
  // A level has a mask exactly when at least one of its pixels is don't-care, so a coarser level
  // may have none although the finer one does.
  ASSERT_EQ(level.HasCareMask(), std::ranges::count(expected.care.pixels, 0) != 0);
  if (level.HasCareMask()) {
    EXPECT_EQ(ToPicture(view.careMask), expected.care);
  }
  for (int64_t y = 0; y < level.height; ++y) {
    // Runs on into the padding that fills the last group of a row, which must be zero in both
    // copies of the pixels.
    for (int64_t x = 0; x < RoundUp(level.width, kModelRowGroup); ++x) {
      // The value stored under a don't-care pixel is left open.
      if (x < level.width && expected.care.At(x, y) == 0) continue;
      const int value = x < level.width ? expected.pixels.At(x, y) : 0;
      ASSERT_EQ(view.pixels.At(x, y), value) << x << ", " << y;
      ASSERT_EQ(view.wide.At(x, y), value) << x << ", " << y;
    }
  }
  ExpectSums(view.step1, view.dontCareCount, expected, 1);
  ExpectSums(view.step2, view.dontCareCount2, expected, 2);
}

TEST(ModelData, LevelsAreBinomialMeansOfThePixelsThatCount) {
  const Picture pattern = Render({.width = 53, .height = 42, .grain = 1.5});
  const Model model(pattern);
  // One mask after the other on the same model, ending with none.
  for (const PixelRect& area : {PixelRect{}, PixelRect{7, 0, 20, 15}, PixelRect{31, 21, 1, 1}, PixelRect{}}) {
    // The first round skips the call and so checks the model as built. In the last round the empty
    // area has to remove the mask of the round before. The single pixel at (31, 21) is only a
    // corner neighbour in level 1, leaving 15 weights, so that level must have no mask.
    if (area.width > 0 || model.Level(0).HasCareMask()) model.SetDontCare(area);
    Reduced expected = {pattern, {pattern.width, pattern.height, 255}};
    Paste(expected.care, Picture(area.width, area.height), area.x, area.y);
    // Each expected level is reduced from the expected one before it, not from the engine's, so an
    // error in one level cannot hide in the next.
    for (int index = 0; index < model->pyramid->levelCount; ++index, expected = Reduce(expected)) {
      SCOPED_TRACE(testing::Message() << "mask at " << area.x << ", level " << index);
      ExpectLevel(model.Level(index), expected);
    }
  }
}

TEST(ModelData, HasLevelsDownToButNotIncludingASinglePixel) {
  // A 20 by 20 pattern gives 20, 10, 5 and 2; 64 by 8 ends at 8 by 1, before the height becomes 0.
  // The two largest sizes expect one level fewer than halving alone would allow, so a further
  // limit applies to them.
  const std::pair<PixelSize, int> cases[] = {{{2, 1}, 1},  {{3, 3}, 1},     {{4, 2}, 2},      {{20, 20}, 4},
                                             {{64, 8}, 4}, {{767, 900}, 8}, {{1536, 1540}, 9}};
  for (const auto& [size, levels] : cases) {
    EXPECT_EQ(Model(Picture(size.width, size.height))->pyramid->levelCount, levels) << size.width;
  }
}

TEST(ModelData, TakesItsRegionFromAChildAndRefusesSizesThatMakeNoModel) {
  const LeakCheck leaks;
  const Picture scene = RenderBackground(60, 50);
  const HostImage image = ToImage(scene);
  EngineHandle handle = kNoEngineHandle;
  // The offsets add up: (5, 6) of the child and (2, 3) of the region give (7, 9) in the scene. The
  // reference point is the centre between the outer pixels, (16 - 1) / 2 and (9 - 1) / 2.
  ASSERT_EQ(CreateModelData(image.Child({5, 6, 40, 40}), {2, 3, 16, 9}, handle), Status::kOk);
  const ModelRecord& model = *ModelRecordOf(handle);
  EXPECT_EQ(ToPicture(model.pyramid->levels[0].Pixels()), scene.Crop(7, 9, 16, 9));
  EXPECT_EQ(std::pair(model.referenceX, model.referenceY), std::pair(7.5F, 4.0F));

  // The result fits the region's offset of 3 less 1: the fraction is dropped, where rounding to -2
  // would give 1.
  EXPECT_EQ(OffsetModelPositions(handle, K_PARAM_SOURCE_Y, -1.9), Status::kOk);
  EXPECT_EQ(model.sourceOffsetY, 2);
  EXPECT_EQ(OffsetModelPositions(handle, K_INQUIRE_SPEED, 1), Status::kInvalidParameter);
  EXPECT_EQ(FreeEngineRecord(handle), Status::kOk);

  for (const PixelRect& region : {PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 0, 5}, PixelRect{0, 0, 5, -1}}) {
    EXPECT_EQ(CreateModelData(image, region, handle), Status::kInvalidParameter);
    // On the first pass the variable still holds the freed handle, so the failing call itself must
    // reset it.
    EXPECT_EQ(handle, kNoEngineHandle);
  }
  EXPECT_EQ(BuildRotatedModelData(image, image, {0, 0, 9, 9}, NAN, RotatedSize::kDiagonal, handle),
            Status::kInvalidParameter);
}

TEST(ModelData, LeavesNothingBehindWhenAnAllocationFails) {
  const HostImage image = ToImage(RenderBackground(30, 30));
  const HostImage care = ToImage(Picture(30, 30, kCare));
  for (const bool rotated : {false, true}) {
    bool hasFailed = true;
    // Fails the first allocation, then the second and so on, until a run gets through without
    // reaching the failing one. Thus each allocation on the way is made to fail once.
    for (int64_t failing = 1; hasFailed; ++failing) {
      const LeakCheck leaks;
      const FailingAllocationScope failure(failing);
      EngineHandle handle = kNoEngineHandle;
      const PixelRect region = {0, 0, 21, 21};
      const Status status = rotated ? BuildRotatedModelData(image, care, region, 20, RotatedSize::kBoundingBox, handle)
                                    : CreateModelData(image, region, handle);
      hasFailed = failure.HasFailed();
      EXPECT_EQ(status, hasFailed ? Status::kNoMemory : Status::kOk) << failing;
      // After a failure there must be no handle to free; after success this call frees the model
      // before the leak check ends.
      EXPECT_EQ(FreeEngineRecord(handle), hasFailed ? Status::kNoSuchHandle : Status::kOk);
      HostClearError();
    }
  }
}

TEST(ModelData, InvalidationUndoesPreprocessingUnlessTheModelIsInUse) {
  const Model model(Workpiece{.grain = 16});
  model.Preprocess();
  const DynArray<LevelParams>& params = model->pyramid->levelParams;
  // A model in use keeps its flags, as a search may be reading them.
  model->useCount = 1;
  InvalidatePreprocessing(*model);
  EXPECT_TRUE(model->preprocessed && params[1].pruned && params[1].finerLastLevel);
  model->useCount = 0;
  InvalidatePreprocessing(*model);
  EXPECT_FALSE(model->preprocessed || params[1].pruned || params[1].finerLastLevel);
  // Only the coarser level loses the flag; that of level 0 stays set.
  EXPECT_TRUE(params[0].finerLastLevel);
}

TEST(RotatedModelData, HasTheSizeOfTheTurnedRegion) {
  EXPECT_EQ(SizeAfterRotation({40, 20}, 90, RotatedSize::kBoundingBox), (PixelSize{20, 40}));
  // Sizes are rounded to the nearest pixel: (40 + 20) * 0.7071 is 42.4, and the diagonal below is
  // 44.7 whatever the angle.
  EXPECT_EQ(SizeAfterRotation({40, 20}, -45, RotatedSize::kBoundingBox), (PixelSize{42, 42}));
  EXPECT_EQ(SizeAfterRotation({40, 20}, 10, RotatedSize::kDiagonal), (PixelSize{45, 45}));
}

TEST(RotatedModelData, TurnsCounterClockwiseAndKeepsTheExtent) {
  const Picture pattern = Render({.width = 40, .height = 21, .grain = 2});
  Picture turned(21, 40);
  for (int64_t y = 0; y < 21; ++y) {
    // The top right pixel (39, 0) moves to the top left (0, 0), which is counterclockwise with y
    // pointing down.
    for (int64_t x = 0; x < 40; ++x) turned.At(y, 39 - x) = pattern.At(x, y);
  }
  const Model model(pattern, 90);
  ExpectLevel(model.Level(0), {turned, {21, 40, 255}});
  // The extent is that of the unturned pattern, 40 by 21 halved, although the level itself is 10
  // wide and 20 high.
  EXPECT_EQ(std::pair(model.Level(1).extentX, model.Level(1).extentY), std::pair(20L, 10L));
}

TEST(RotatedModelData, CountsNoPixelThatTheRegionDoesNotCover) {
  const Picture grey(103, 71, 200);
  for (const double angle : {0.0, 17.0, 45.0, 90.0, 200.0}) {
    const Model model(grey, angle);
    EXPECT_NEAR(model.Level(0).pixelCount1, 103 * 71, 20) << angle;
    for (int index = 0; index < model->pyramid->levelCount; ++index) {
      // Any pixel mixed with something from outside the grey region would pull the sum below 200
      // per counted pixel.
      EXPECT_EQ(model.Level(index).sum1, 200 * model.Level(index).pixelCount1) << angle << ", level " << index;
    }
  }
}

TEST(RotatedModelData, OfAThinRegionHasNoEmptyLevelsAndIsFound) {
  const Workpiece bar = {.width = 200, .height = 8};
  const Model model(Render(bar), 45);
  // The turned bar fills a box about 147 pixels square, which could be halved further. The count
  // follows the bar's own height instead: 8, 4, 2, 1.
  EXPECT_EQ(model->pyramid->levelCount, 4);
  Picture scene = RenderBackground(260, 260);
  Place(scene, bar, {128.4, 131.7, 45});
  EXPECT_LT(Find(ToImage(scene), model).at(0).DistanceTo({128.4, 131.7}), 0.25);
}

TEST(CopyModelToImage, WritesPixelsOrMarksDontCarePixelsAsItsControlSays) {
  const Model model(Picture(8, 8, 50));
  model.SetDontCare({0, 0, 4, 8});
  struct Case {
    int64_t control;
    int dontCare;  // what (0, 0) becomes
    int care;      // (3, 0) of level 1, (7, 0) of level 0
  };
  using namespace model_copy;
  // The operand is the mark, unless kOperandIsLevel makes it the level; then the mark is 255.
  // Without kMarkDontCare the pixels are written, even the don't-care ones. With it, pixels that
  // count keep the image's 9, or become 0 under kClearUnmarked.
  for (const Case& c :
       {Case{0, 50, 50}, Case{kMarkDontCare | 33, 33, 9}, Case{kMarkDontCare | kClearUnmarked | 33, 33, 0},
        Case{kOperandIsLevel | 1, 50, 50}, Case{kOperandIsLevel | kMarkDontCare | 1, 255, 9}}) {
    const HostImage image = ToImage(Picture(10, 5, 9));  // wider and lower than the model
    ASSERT_EQ(CopyModelToImage(model, image, c.control), Status::kOk);
    const int64_t width = (c.control & kOperandIsLevel) != 0 ? 4 : 8;
    EXPECT_EQ(image.At(0, 0), c.dontCare) << c.control;
    EXPECT_EQ(image.At(width - 1, 0), c.care) << c.control;
    EXPECT_EQ(image.At(width, 0), 9) << c.control;
  }
  // An 8 by 8 model has levels 0 to 2, so 3 is the first that does not exist.
  EXPECT_EQ(CopyModelToImage(model, HostImage(8, 8), kOperandIsLevel | 3), Status::kInvalidParameter);
}

TEST(NormalizeWorkImage, StretchesToSixBits) {
  using Row = std::array<uint8_t, 3>;
  // The middle value lands on 31.5 and is rounded up. A flat image has no range to stretch and
  // gets a quarter of its value instead.
  for (const auto& [before, after] :
       {std::pair{Row{10, 15, 20}, Row{0, 32, 63}}, {Row{200, 200, 200}, Row{50, 50, 50}}}) {
    LevelRecord level;
    ASSERT_EQ(AllocLevelImage(level, 3, 1), Status::kOk);
    std::ranges::copy(before, level.Pixels().data);
    NormalizeWorkImage(level.image);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), level.Pixels().data));
  }
}

TEST(ReadImageRegion, CopiesWhatOverlapsTheSourceAndZeroesTheRestOfEachRowButNotItsPadding) {
  constexpr int64_t kSourceWidth = 10, kSourceHeight = 6, kSourcePitch = 13;
  constexpr int64_t kWidth = 7, kHeight = 5, kPitch = 9;
  constexpr uint8_t kUntouched = 0xAA;
  std::vector<uint8_t> source(kSourcePitch * kSourceHeight);
  // The 78 values run from 1 to 78, padding included, so none can pass for a zeroed or an
  // untouched byte, and reading the source's padding would show.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(1 + i % 200);
  const ImageView from{source.data(), kSourceWidth, kSourceHeight, kSourcePitch};
  // The positions lie around each change of overlap: at -7 the 7 columns just miss the source, at
  // -6 one overlaps, 3 is the last full fit, 9 leaves one column and 10 none.
  for (const int64_t x : {-100, -8, -7, -6, -1, 0, 2, 3, 4, 9, 10, 100}) {
    for (const int64_t y : {-100, -5, -4, -1, 0, 1, 2, 5, 6, 100}) {
      SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
      std::vector<uint8_t> copy(kPitch * kHeight, kUntouched);
      ReadImageRegion({copy.data(), kWidth, kHeight, kPitch}, from, x, y);
      for (int64_t row = 0; row < kHeight; ++row) {
        for (int64_t column = 0; column < kPitch; ++column) {
          const int64_t sx = x + column, sy = y + row;
          const bool inside = sx >= 0 && sx < kSourceWidth && sy >= 0 && sy < kSourceHeight;
          const uint8_t expected = column >= kWidth ? kUntouched : inside ? from.At(sx, sy) : 0;
          ASSERT_EQ(copy[row * kPitch + column], expected) << "pixel " << column << ", " << row;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kov::test
