// Several models in one call.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "engine/engine_fixture.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace pat;

TEST(FindSeparately, EqualsOneFindForEachModel) {
  const Workpiece workpieces[] = {{30, 30, 1}, {40, 26, 2}, {100, 98, 3}, {52, 52, 4}};
  const Pose poses[] = {{40, 40}, {300.5, 60.2}, {110.3, 190.8}, {290.7, 200.1}};
  // The first window is empty, and the others need pyramids of other regions and heights.
  const PixelRect windows[] = {{-90, 0, 20, 20}, {270, 40, 60, 50}, {}, {251, 163, 80, 80}};
  Picture scene = RenderBackground(360, 280);
  std::deque<Model> models;
  for (int index = 0; index < 4; ++index) {
    Place(scene, workpieces[index], poses[index]);
    models.emplace_back(workpieces[index]).SetWindow(windows[index]);
  }
  const HostImage image = ToImage(scene);
  const std::vector<Result> results(4);
  for (const Result& result : results) result->multiModelSearch = 1;

  ASSERT_EQ(FindModelsInImage(image, std::vector<EngineHandle>(models.begin(), models.end()),
                              std::vector<EngineHandle>(results.begin(), results.end()), FastestPaths()),
            Status::kOk);
  for (int index = 0; index < 4; ++index) {
    EXPECT_EQ(results[index]->foundCount, index == 0 ? 0 : 1);
    EXPECT_EQ(results[index].Occurrences(), Find(image, models[index]));
    EXPECT_EQ(results[index]->multiModelSearch, 0);
  }
}

// Models of one size, each lying once in the scene.
class PooledFind : public testing::Test {
 protected:
  static constexpr int kModels = 5;

  PooledFind() {
    Picture scene = RenderBackground(340, 120);
    for (int index = 0; index < kModels; ++index) {
      const Workpiece workpiece = {49, 52, static_cast<uint32_t>(index + 1)};
      poses_.push_back({40 + 63.3 * index, 45 + 6.7 * index});
      Place(scene, workpiece, poses_.back());
      models_.emplace_back(workpiece);
    }
    image_ = ToImage(scene);
    models_[0]->settings.number = kAllOccurrences;
  }

  Status Run(const Result& result, const FindOptions& options = FastestPaths()) const {
    return FindMultipleModelsInImage(image_, std::vector<EngineHandle>(models_.begin(), models_.end()), result,
                                     options);
  }

  std::vector<Found> Occurrences() const {
    const Result result;
    EXPECT_EQ(Run(result), Status::kOk);
    EXPECT_EQ(result->multiModelSearch, 1);
    return result.Occurrences();
  }

  // Each model's occurrence is the one that a find of it alone gives.
  void ExpectEachModelOnce(std::vector<Found> found) const {
    EXPECT_TRUE(std::ranges::is_sorted(found, std::greater(), &Found::score));
    std::ranges::sort(found, {}, &Found::modelIndex);
    ASSERT_EQ(found.size(), kModels);
    for (int index = 0; index < kModels; ++index) {
      Found alone = Find(image_, models_[index]).at(0);
      EXPECT_LT(alone.DistanceTo(poses_[index]), 0.2);
      alone.modelIndex = index;
      EXPECT_EQ(found[index], alone);
    }
  }

  std::deque<Model> models_;
  std::vector<Pose> poses_;
  HostImage image_;
};

TEST_F(PooledFind, EqualsSeparateFindsOnEveryPathWithAnyNumberOfThreads) {
  for (const bool preprocessed : {false, true}) {
    // Then the models prune, and the search may end above full size at levels that differ from model to model.
    for (Model& model : models_) {
      if (!preprocessed) continue;
      model.Preprocess();
      model->settings.lastLevel = 0;
    }
    for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
      for (const int64_t workers : {1, 2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << "preprocessed " << preprocessed << ", features " << features << ", workers "
                                        << workers);
        const FeatureMaskScope mask(features);
        const WorkerCountScope count(workers);
        ExpectEachModelOnce(Occurrences());
      }
    }
  }
  models_[0]->borderMode = K_OFF;
  ExpectEachModelOnce(Occurrences());
}

TEST_F(PooledFind, HonoursTheDontCarePixelsOfALaterModel) {
  Picture spoiled = Render({49, 52, 4});
  Paste(spoiled, Picture(49, 20, 255), 0, 0);
  models_.pop_back();
  models_.pop_back();
  models_.emplace_back(spoiled).SetDontCare({0, 0, 49, 20});
  models_.emplace_back(Workpiece{49, 52, 5});
  ExpectEachModelOnce(Occurrences());
}

TEST_F(PooledFind, GivesAPlaceToTheModelThatFitsItBest) {
  // A look-alike of the first model, and an exact twin of the second.
  Picture similar = Render({49, 52, 1});
  Paste(similar, Render({12, 12, 9, 1}), 20, 20);
  models_.emplace_back(similar);
  models_.emplace_back(Workpiece{49, 52, 2});
  ASSERT_EQ(Find(image_, models_[kModels]).size(), 1);
  ExpectEachModelOnce(Occurrences());
}

TEST_F(PooledFind, FollowsTheNumberOfTheFirstModelAndTheCapacityOfTheResult) {
  const Result small(2);
  EXPECT_EQ(Run(small), Status::kInvalidParameter);
  EXPECT_EQ(small.Occurrences().size(), 2);

  models_[0]->settings.number = 3;
  EXPECT_EQ(Occurrences().size(), 3);
  models_[0]->peakLimit = 1;
  EXPECT_EQ(Occurrences().size(), 1);
  models_[0].SetWindow({-50, 0, 50, 0});
  EXPECT_TRUE(Occurrences().empty());
}

TEST_F(PooledFind, MapsOccurrencesAndTheRunnerUpThroughARegion) {
  const Result plain(3);
  const Result mapped(3);
  const RegionMapping region = {.transform = {.tx = 1000, .ty = 2000}};
  FindOptions options = FastestPaths();
  options.resultMapping = &region;
  EXPECT_EQ(Run(plain), Run(mapped, options));
  EXPECT_EQ(mapped->occurrences[2].x, plain->occurrences[2].x + 1000);
  EXPECT_EQ(mapped->nextY, plain->nextY + 2000);
}

TEST_F(PooledFind, RefusesModelsOfAnotherSizeAndLeavesTheResult) {
  const Result result;
  ASSERT_EQ(Run(result), Status::kOk);
  models_.emplace_back(Workpiece{48, 52});
  EXPECT_EQ(Run(result), Status::kInvalidParameter);
  models_.clear();
  EXPECT_EQ(Run(result), Status::kInvalidParameter);
  EXPECT_EQ(result->foundCount, kModels);
}

std::vector<Found> FindPooled(const Picture& scene, const Model& first, const Model& second) {
  const EngineHandle models[] = {first, second};
  const Result result;
  EXPECT_EQ(FindMultipleModelsInImage(ToImage(scene), models, result, FastestPaths()), Status::kOk);
  return result.Occurrences();
}

// A position whose model overhangs the target scores black pixels there; pruning by it must not skip a pattern inside.
TEST(PooledFindAtTheTop, FindsWithAutomaticPruningWhatItFindsWithout) {
  const Picture background = RenderBackground(200, 120);
  int lost = 0;
  int found = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    const Workpiece workpiece = {.width = 16, .height = 16, .seed = seed, .grain = 2};
    std::deque<Model> models;
    for (const uint32_t other : {seed, seed + 100, seed + 200}) {
      models.emplace_back(Workpiece{.width = 16, .height = 16, .seed = other, .grain = 2}).Preprocess();
    }
    for (int inward = 0; inward < 10; ++inward) {
      Picture scene = background;
      const Pose pose = {30 + seed * 4.37 + inward * 7.1, 7.5 + inward * 0.1};
      Place(scene, workpiece, pose);
      const HostImage image = ToImage(scene);
      const auto isFound = [&](int16_t pruneMode) {
        for (const Model& model : models) model->settings.pruneMode = pruneMode;
        const Result result;
        EXPECT_EQ(FindMultipleModelsInImage(image, std::vector<EngineHandle>(models.begin(), models.end()), result,
                                            FastestPaths()),
                  Status::kOk);
        const std::vector<Found> occurrences = result.Occurrences();
        return occurrences.size() == 1 && occurrences[0].modelIndex == 0 && occurrences[0].DistanceTo(pose) < 1;
      };
      if (!isFound(K_OFF)) continue;
      ++found;
      if (!isFound(kNotSet)) {
        ++lost;
        ADD_FAILURE() << "seed " << seed << ": lost at " << pose.x << ", " << pose.y;
      }
    }
  }
  EXPECT_EQ(lost, 0) << "of " << found;
  EXPECT_GT(found, 150);
}

TEST(PooledRivals, AreComparedAtFullSizeEvenIfTheFirstIsCertain) {
  const Picture scene = RenderBackground(120, 120);
  const Picture pattern = scene.Crop(33, 33, 48, 48);
  Picture speckled = pattern;  // which looks the same at all coarser levels
  for (int64_t y = 4; y < 44; ++y) {
    for (int64_t x = 4; x < 44; ++x) speckled.At(x, y) += (x + y) % 2 == 0 ? 6 : -6;
  }
  const Model lookAlike(speckled);
  lookAlike->settings.accuracy = K_ACCURACY_FINE;
  ASSERT_GT(Find(ToImage(scene), lookAlike).at(0).score, lookAlike->settings.certainty);
  EXPECT_EQ(FindPooled(scene, lookAlike, Model(pattern)).at(0).modelIndex, 1);
}

// Candidates are carried down best first by their coarse score, and the descent stops once the number asked for are
// certain: a look-alike that is certain, though no copy, then hides a copy that was never carried down, unless the
// certainty is one that only a copy reaches.
TEST(PooledDescent, StopsOnceTheNumberIsCertainUnlessTheCertaintyIsRaised) {
  const Picture scene = RenderBackground(240, 120);
  Picture speckled = scene.Crop(20, 30, 48, 48);  // which looks the same at all coarser levels
  for (int64_t y = 4; y < 44; ++y) {
    for (int64_t x = 4; x < 44; ++x) {
      speckled.At(x, y) = static_cast<uint8_t>(std::clamp(speckled.At(x, y) + ((x + y) % 2 == 0 ? 30 : -30), 0, 255));
    }
  }
  Picture moved(48, 48);  // the scene half a pixel aside, which coarser levels score lower
  for (int64_t y = 0; y < 48; ++y) {
    for (int64_t x = 0; x < 48; ++x) {
      moved.At(x, y) = static_cast<uint8_t>(std::clamp(BackgroundGrey(150.5 + x, 30.5 + y) + 0.5, 0.0, 255.0));
    }
  }
  const Model lookAlike(speckled);
  const Model copy(moved);
  for (const float certainty : {80.0F, 100.0F}) {
    lookAlike->settings.certainty = certainty;
    const std::vector<Found> found = FindPooled(scene, lookAlike, copy);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].modelIndex, certainty == 100 ? 1 : 0) << found[0];
  }
}

TEST(PooledRivals, HideEachOtherWithinTheMarginsOfTheFirstModel) {
  const Picture scene = RenderBackground(140, 120);
  const Model first(scene.Crop(30, 30, 50, 50));
  const Model second(scene.Crop(50, 35, 50, 50));
  first->settings.number = kAllOccurrences;
  for (const auto& [marginX, count] : {std::pair{42, 1}, std::pair{36, 2}}) {
    first->settings.marginX = static_cast<int16_t>(marginX);
    EXPECT_EQ(FindPooled(scene, first, second).size(), count) << marginX;
  }
}

TEST(PooledFindLimit, Is100CandidatesUnlessTheNumberModeLiftsIt) {
  const Workpiece workpieces[] = {{24, 24, 1}, {24, 24, 2}};
  Picture scene(12 * 32, 10 * 32, 128);
  for (int index = 0; index < 120; ++index) {
    const int row = index / 12;
    Place(scene, workpieces[index % 2], {index % 12 * 32 + 15.5, row * 32 + 15.5});
  }
  const Model first(workpieces[0]);
  const Model second(workpieces[1]);
  const EngineHandle models[] = {first, second};
  first->settings.number = kAllOccurrences;
  first->settings.firstLevel = 1;
  const Result result;
  for (const auto& [numberMode, count] : {std::pair{K_DEFAULT, 100}, std::pair{K_EVERY, 120}}) {
    first->numberMode = numberMode;
    ASSERT_EQ(FindMultipleModelsInImage(ToImage(scene), models, result, FastestPaths()), Status::kOk);
    EXPECT_EQ(result->foundCount, count);
  }
}

// Lifting the limit never lowers it: copies whose candidates fall short of the acceptance score at the top level, where
// the scores are coarse, still reach it at full size, and a find of every accepted candidate finds them too.
TEST(PooledFindLimit, IsNeverLoweredByTheNumberMode) {
  const Workpiece workpieces[] = {{24, 24, 1}, {24, 24, 2}};
  Picture scene(12 * 32, 10 * 32, 128);
  for (int index = 0; index < 120; ++index) {
    const int row = index / 12;
    // A fraction of a pixel aside, by which the top level scores them less.
    const Pose pose = {index % 12 * 32 + 15.25 + 0.05 * (index % 7), row * 32 + 15.75 - 0.04 * (index % 5)};
    Place(scene, workpieces[index % 2], pose);
  }
  const Model first(workpieces[0]);
  const Model second(workpieces[1]);
  const EngineHandle models[] = {first, second};
  first->settings.number = kAllOccurrences;
  first->settings.firstLevel = 1;
  // Fewer than 100 candidates reach it at the top level.
  first->settings.acceptance = 98;
  const Result result;
  int64_t found[2] = {};
  for (const int64_t numberMode : {K_DEFAULT, K_EVERY}) {
    first->numberMode = numberMode;
    ASSERT_EQ(FindMultipleModelsInImage(ToImage(scene), models, result, FastestPaths()), Status::kOk);
    found[numberMode == K_EVERY] = result->foundCount;
  }
  EXPECT_GE(found[1], found[0]);
}

}  // namespace
}  // namespace kov::test
