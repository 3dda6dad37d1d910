// Which occurrences a find reports, wherever they lie and whatever the target's memory is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

#include "engine/engine_fixture.h"
#include "support/guarded_buffer.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace pat;

// The size check and the count of exactly one per pose work together: as long as poses lie more
// than a pixel apart, they leave no room for a duplicate, a stray or a missing occurrence. An
// empty pose list passes only with an empty result. Non-fatal expectations let one call list each
// pose that went wrong, and the last check demands descending scores.
void ExpectOneOccurrenceAtEach(const std::vector<Found>& found, const std::vector<Pose>& poses) {
  EXPECT_EQ(found.size(), poses.size());
  for (const Pose& pose : poses) {
    EXPECT_EQ(std::ranges::count_if(found, [&](const Found& one) { return one.DistanceTo(pose) < 0.5; }), 1)
        << pose.x << ", " << pose.y;
  }
  EXPECT_TRUE(std::ranges::is_sorted(found, std::greater(), &Found::score));
}

// A grid of copies whose poses are centre coordinates, kept in the order in which they were
// placed. The pitch of 47 by 43 leaves a gap round a 34 by 31 copy even after the shifts below, so
// neighbours never overlap.
struct Tray {
  Workpiece workpiece = {.width = 34, .height = 31, .grain = 4};
  std::vector<Pose> poses;
  HostImage image;

  Tray(int columns, int rows) {
    Picture scene = RenderBackground(columns * 47 + 10, rows * 43 + 10);
    for (int index = 0; index < columns * rows; ++index) {
      const int row = index / columns;
      // The remainders by 7 and 5 give neighbouring copies different subpixel offsets. In a tray
      // of 4 columns, index 5 is column 1, row 1: x = 28 + 47 + 5 * 0.37 = 76.85 and y = 26 + 43 +
      // 0 = 69. The largest shifts, 2.22 and 2.44, stay inside the spare 10 pixels of the scene.
      poses.push_back({28 + index % columns * 47 + index % 7 * 0.37, 26 + row * 43 + index % 5 * 0.61});
      Place(scene, workpiece, poses.back());
    }
    image = ToImage(scene);
  }
};

TEST(FindThreads, Gives150OccurrencesOf150CopiesOnEveryPathWithAnyNumberOfWorkers) {
  const Tray tray(15, 10);
  const SplitEverythingScope split;
  for (const bool masked : {false, true}) {
    const Model model(tray.workpiece);
    // The masked corner is set before Preprocess, so that preprocessing works on the model as it
    // will be searched.
    if (masked) model.SetDontCare({0, 0, 9, 9});
    model.Preprocess();
    model->settings.number = kAllOccurrences;
    // The plain 0 needs its type spelled out, because a braced list in a range-for must have
    // elements of one type.
    for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
      for (const int64_t workers : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << "masked " << masked << ", features " << features << ", workers " << workers);
        // Both scopes live for one pass of the innermost loop, so a combination ends before the
        // next one starts.
        const FeatureMaskScope mask(features);
        const WorkerCountScope count(workers);
        ExpectOneOccurrenceAtEach(Find(tray.image, model), tray.poses);
      }
    }
  }
}

TEST(FindThreads, GivesTheSameUnprunedResultsWithAnyNumberOfWorkers) {
  const Tray tray(4, 3);
  const Model model(tray.workpiece);
  model->settings.number = kAllOccurrences;
  model->settings.scoreSignMode = K_SIGN_IGNORED;  // which has every position scored on its own
  // The scopes end when the lambda returns, so the worker count holds for this search alone and
  // not for the comparisons after it.
  const auto findWith = [&](int64_t workers) {
    const WorkerCountScope count(workers);
    const SplitEverythingScope split;
    return Find(tray.image, model);
  };
  // The result of one worker is first checked against the true poses. Without that, the exact
  // comparison below, which includes order and scores, could pass on results that are equally
  // wrong.
  const std::vector<Found> alone = findWith(1);
  ExpectOneOccurrenceAtEach(alone, tray.poses);
  for (const int64_t workers : {2, 3, 8}) EXPECT_EQ(findWith(workers), alone) << workers;
}

TEST(FindThreads, CanShareOneModelAndOneCachedTarget) {
  const Tray tray(4, 3);
  const Model model(tray.workpiece);
  model->settings.firstLevel = K_LEVEL_FROM_ANALYSIS;
  const Result owner;
  owner->targetCacheMode = K_ON;
  FindOptions wholeTarget = FastestPaths();
  // The level is overridden in the options of this preparation. The model keeps
  // K_LEVEL_FROM_ANALYSIS, which the threads then search with.
  wholeTarget.overrides.firstLevel = 2;
  ASSERT_EQ(PrepareTargetPyramid(tray.image, model, owner, wholeTarget), Status::kOk);
  // Preparing the pyramid is not a search, so the count must still hold its initial marker rather
  // than 0.
  EXPECT_EQ(owner->foundCount, ResultRecord::kNoSearchYet);

  // Half of the threads search another image, and must not build its pyramid over the shared one.
  const Tray other(3, 3);
  // The vector gets its full size here and does not grow later, so the references that the threads
  // take to its elements stay valid.
  std::vector<Result> results(4);
  for (const Result& result : results) {
    result->targetCacheMode = K_ON;
    ShareCachedTarget(*owner, *result);
  }
  std::vector<std::jthread> threads;
  for (size_t index = 0; index < results.size(); ++index) {
    // The index is captured by value because the loop changes it while the threads run. The rest
    // is captured by reference and outlives the threads, which are joined further down.
    threads.emplace_back([&, index] {
      const Tray& searched = index % 2 == 0 ? tray : other;
      FindOptions options = FastestPaths();
      // The number goes into this thread's own options. Writing it to the model would race with
      // the other threads that read it.
      options.overrides.number = kAllOccurrences;
      ExpectOneOccurrenceAtEach(Find(searched.image, model, results[index], options), searched.poses);
    });
  }
  // Destroying a jthread joins it. This must come before the next line, which writes to the model
  // that the threads share.
  threads.clear();
  model->settings.number = kAllOccurrences;
  // The owner searches last, after the threads with the other image are done. Had one of them
  // written its pyramid over the shared one, the tray's copies would not be found at their poses
  // here.
  ExpectOneOccurrenceAtEach(Find(tray.image, model, owner), tray.poses);
}

TEST(Find, FindsEveryCopyOnceUnderEachStrategy) {
  const Tray tray(4, 3);
  // Lambdas without captures convert to plain function pointers, so a strategy is a name for the
  // trace and a change to a fresh model.
  const std::pair<const char*, void (*)(ModelRecord&)> strategies[] = {
      {"thorough", [](ModelRecord& model) { model.thoroughMode = K_ON; }},
      {"careful", [](ModelRecord& model) { model.settings.speed = K_SPEED_CAREFUL; }},
      {"hasty", [](ModelRecord& model) { model.settings.speed = K_SPEED_HASTY; }},
      {"one level", [](ModelRecord& model) { model.settings.firstLevel = 0; }},
      {"top is last", [](ModelRecord& model) { model.settings.firstLevel = model.settings.lastLevel = 1; }},
      {"analysed", [](ModelRecord& model) { model.settings.firstLevel = K_LEVEL_FROM_ANALYSIS; }},
      {"pruned", [](ModelRecord& model) { model.settings.pruneMode = K_ON; }},
      {"inside", [](ModelRecord& model) { model.borderMode = K_OFF; }},
      {"turned margins", [](ModelRecord& model) { model.angle = 33; }}};
  for (const auto& [name, apply] : strategies) {
    // The tray holds 12 copies, so the three numbers ask for all there are, for exactly as many,
    // and for more than exist. Each must give the same 12.
    for (const int16_t number : {kAllOccurrences, int16_t{12}, int16_t{20}}) {
      SCOPED_TRACE(testing::Message() << name << ", number " << number);
      const Model model(tray.workpiece);
      model->settings.number = number;
      apply(*model);
      ExpectOneOccurrenceAtEach(Find(tray.image, model), tray.poses);
    }
  }
}

TEST(Find, FindsAMatchEverywhereInsideASmallWindow) {
  const Picture background = RenderBackground(240, 230);
  for (const int64_t side : {64, 65, 66, 67, 69, 77}) {
    const Picture pattern = Render({.width = side, .height = side + 4, .grain = 3});
    for (const bool preprocessed : {false, true}) {
      const Model model(pattern);
      // Then the model prunes.
      if (preprocessed) model.Preprocess();
      int misses = 0;
      // The centre moves by (shift, 2 * shift), to (115, 110), (118, 116) and (121, 122), so the
      // copy falls differently on the coarser pixel grids of the upper levels.
      for (const int64_t shift : {0, 3, 6}) {
        Picture scene = background;
        const PixelPoint centre = {115 + shift, 110 + 2 * shift};
        Paste(scene, pattern, centre.x - CentrePixel(pattern.width), centre.y - CentrePixel(pattern.height));
        const HostImage image = ToImage(scene);
        for (const int64_t size : {1, 7, 25, 41}) {
          for (int64_t inset = 0; inset < size; ++inset) {
            // The insets walk the centre along both diagonals of the window, from corner to
            // corner. With size 7 and inset 2 the window starts 2 pixels left of the centre and 2,
            // then 4, above it. The centre is always inside, even for size 1, where the window is
            // that one position.
            for (const int64_t insetY : {inset, size - 1 - inset}) {
              model.SetWindow({centre.x - inset, centre.y - insetY, size, size});
              const std::vector<Found> found = Find(image, model);
              // Misses are counted, not reported singly: a model goes through 3 * 2 * (1 + 7 + 25
              // + 41) = 444 searches, and one line per model is enough. The size is tested first,
              // so found[0] is not read from an empty result.
              if (found.size() != 1 || found[0].score < 99.9) ++misses;
            }
          }
        }
      }
      EXPECT_EQ(misses, 0) << "model side " << side << ", preprocessed " << preprocessed;
    }
  }
}

TEST(Find, ReportsNothingOutsideItsWindow) {
  const Tray tray(2, 1);
  const Model model(tray.workpiece);
  model->settings.number = kAllOccurrences;
  // The copies lie at x = 28 and x = 75.37, so a window from column 50 must leave out the first.
  // The second is still expected although width and height are 0: a zero extent does not mean an
  // empty window.
  model.SetWindow({50, 0, 0, 0});
  ExpectOneOccurrenceAtEach(Find(tray.image, model), {tray.poses[1]});

  // Windows that hold no position: two end just before column or row 0, one starts at 104, which
  // is the width of the scene (2 * 47 + 10), and one has a negative width. In the last two,
  // position plus extent does not fit into 64 bits, so a careless sum would overflow.
  for (const PixelRect& window :
       {PixelRect{-50, 0, 50, 0}, PixelRect{0, -50, 0, 50}, PixelRect{104, 0, 0, 0}, PixelRect{10, 10, -5, 20},
        PixelRect{INT64_MAX, 0, INT64_MAX, 0}, PixelRect{INT64_MIN, INT64_MIN, -1, -1}}) {
    model.SetWindow(window);
    const Result result;
    result->targetCacheMode = K_ON;
    EXPECT_TRUE(Find(tray.image, model, result).empty()) << window.x << ", " << window.y;
    // The mode was K_ON before the call, so a search with an empty window is expected to switch
    // the cache off itself.
    EXPECT_EQ(result->targetCacheMode, K_OFF);
  }
}

TEST(Find, LetsAModelOverhangTheTargetUnlessTheBorderModeForbidsIt) {
  Picture pattern = Render({.width = 41, .height = 41});
  Paste(pattern, Picture(6, 41), 0, 0);  // black, like what lies outside the target
  Picture scene = RenderBackground(120, 100);
  // The six black columns fall outside the scene and the rest starts at column 0. The centre is
  // therefore at -6 + 20 = 14 and 30 + 20 = 50, the pose expected below.
  Paste(scene, pattern, -6, 30);
  for (const bool preprocessed : {false, true}) {
    SCOPED_TRACE(testing::Message() << "preprocessed " << preprocessed);
    // Each pass paints a second copy further down, so it works on its own picture and leaves the
    // scene as it was.
    Picture flush = scene;
    const Model model(pattern);
    // Then the model prunes; it might also end the search above full size.
    if (preprocessed) model.Preprocess();
    model->settings.lastLevel = 0;
    ExpectOneOccurrenceAtEach(Find(ToImage(flush), model), {{14, 50}});

    model->borderMode = K_OFF;
    // The same picture that gave an occurrence a moment ago must give none, since the only copy
    // overhangs the left edge by six pixels.
    EXPECT_TRUE(Find(ToImage(flush), model).empty());
    // 79 + 41 = 120 and 59 + 41 = 100, so the copy ends on the last column and row. With overhang
    // forbidden, this outermost position must still be allowed; its centre is (99, 79).
    Paste(flush, pattern, 79, 59);  // flush with the far corner
    ExpectOneOccurrenceAtEach(Find(ToImage(flush), model), {{99, 79}});
  }
}

// Where a pattern lies in a sweep along each edge of the target. It lies wholly inside, up to a pixel from the edge.
std::vector<Pose> EdgePoses(const Workpiece& workpiece, PixelSize target) {
  const double halfX = CentreCoordinate(workpiece.width);
  const double halfY = CentreCoordinate(workpiece.height);
  // The centre at which the last column of the pattern falls on the last column of the target. For
  // a width of 16 in a target of 200 that is 199 - 7.5 = 191.5.
  const double farX = static_cast<double>(target.width - 1) - halfX;
  const double farY = static_cast<double>(target.height - 1) - halfY;
  std::vector<Pose> poses;
  for (int index = 0; index < 4; ++index) {
    // The distance from the edge runs from 0 to 0.9 pixels in tenths and depends on the seed: seed
    // 1 gives 0.3, 0.4, 0.5 and 0.6 for the four indices. Together with the offsets along the
    // edge, this spreads the poses over many subpixel positions.
    const double inward = (workpiece.seed * 3 + index) % 10 * 0.1;
    const double alongX = 20 + index * 43.7 + workpiece.seed * 0.37;
    const double alongY = 20 + index * 33.1 + workpiece.seed * 0.29;
    // One pose each for the top, bottom, left and right edge, so a call returns 16.
    poses.insert(
        poses.end(),
        {{alongX, halfY + inward}, {alongX, farY - inward}, {halfX + inward, alongY}, {farX - inward, alongY}});
  }
  return poses;
}

// A position whose model overhangs the target scores black pixels there, so its 0 says nothing of the pattern just
// inside, which pruning must not skip.
TEST(Find, FindsWhatLiesAtAnEdgeWithAutomaticPruningAsWithout) {
  const Picture background = RenderBackground(200, 160);
  // Counts the models whose level 1 is pruned automatically. The test would prove nothing if
  // pruning never took place.
  int prunedModels = 0;
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    int lost = 0;
    int found = 0;
    for (const double grain : {1.5, 2.0, 5.0}) {
      for (uint32_t seed = 1; seed <= 20; ++seed) {
        const Workpiece workpiece = {.width = 16, .height = 16, .seed = seed, .grain = grain};
        const Model model(workpiece);
        model->settings.accuracy = K_ACCURACY_FINE;
        model.Preprocess();
        prunedModels += model->pyramid->levelParams[1].pruned;
        for (const Pose& pose : EdgePoses(workpiece, {background.width, background.height})) {
          Picture scene = background;
          Place(scene, workpiece, pose);
          const HostImage image = ToImage(scene);
          // Changes the shared model's prune mode and searches the same image again, so the two
          // calls below differ in nothing but pruning. Exactly one occurrence, less than a pixel
          // from the pose, counts as found.
          const auto isFound = [&](int16_t pruneMode) {
            model->settings.pruneMode = pruneMode;
            const std::vector<Found> occurrences = Find(image, model);
            return occurrences.size() == 1 && occurrences[0].DistanceTo(pose) < 1;
          };
          // A pose that even the full search misses says nothing about pruning, so it is neither
          // counted as found nor as lost.
          if (!isFound(K_OFF)) continue;
          ++found;
          if (!isFound(kNotSet)) {
            ++lost;
            ADD_FAILURE() << "features " << features << ", grain " << grain << ", seed " << seed << ": lost at "
                          << pose.x << ", " << pose.y;
          }
        }
      }
    }
    EXPECT_EQ(lost, 0) << "of " << found << " with features " << features;
  }
  // The loops build 3 * 3 * 20 = 180 models.
  EXPECT_GT(prunedModels, 100);
}

// Pruning skips a position beside one that scores nothing. The peak of a small or finely textured pattern can lie
// there, at the top level or at the last, where no finer level would find it again. On a plain belt nothing but the
// copies correlates, so pruning pays there, and the search goes back for the positions that it skipped beside each.
TEST(Find, PruningLosesNoPlaceThatTheFullSearchFindsAboveTheAcceptance) {
  const Picture backgrounds[] = {RenderBackground(190, 150), Picture(190, 150, 40)};
  const Workpiece workpieces[] = {{.width = 2, .height = 4, .grain = 1.5}, {.width = 6, .height = 3, .grain = 1.5},
                                  {.width = 8, .height = 8, .grain = 1.5}, {.width = 26, .height = 25, .grain = 1.5},
                                  {.width = 24, .height = 8, .grain = 2},  {.width = 40, .height = 40, .grain = 1.5}};
  int compared = 0;
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    for (const Picture& background : backgrounds) {
      // Taken by value, because the seed is changed for each scene while the table stays constant.
      for (Workpiece workpiece : workpieces) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
          workpiece.seed = seed;
          Picture scene = background;
          // Larger workpieces can cover one another here: copies 40 high are placed 33.1 apart
          // along the left and right edges. That is why the pruned search is measured against the
          // full one and not against the poses.
          for (const Pose& pose : EdgePoses(workpiece, {scene.width, scene.height})) Place(scene, workpiece, pose);
          const HostImage image = ToImage(scene);
          const Model model(workpiece);
          model->settings.number = kAllOccurrences;
          model->settings.acceptance = 60;
          // The top level that the search chooses has too few pixels for pruning to pay; level 1 of the larger
          // workpieces has enough.
          if (&background != backgrounds) model->settings.firstLevel = 1;
          model.Preprocess();
          model->settings.pruneMode = K_OFF;
          const std::vector<Found> full = Find(image, model);
          model->settings.pruneMode = K_ON;
          const std::vector<Found> pruned = Find(image, model);
          // The check goes one way only. Each place of the full search must turn up in the pruned
          // one, while additional places in the pruned result are not an error.
          for (const Found& place : full) {
            ++compared;
            const bool isKept = std::ranges::any_of(pruned, [&](const Found& other) {
              return other.DistanceTo({place.x, place.y}) < 0.5;
            });
            EXPECT_TRUE(isKept) << "features " << features << ", " << workpiece.width << " x " << workpiece.height
                                << ", seed " << seed << ", background " << &background - backgrounds << ": lost "
                                << place;
          }
        }
      }
    }
  }
  // Guards against a test that passes because the full search found little or nothing to compare.
  EXPECT_GT(compared, 400);
}

TEST(Find, StopsAtTheNumberWantedOrTheCapacityAndNamesTheRunnerUp) {
  const Tray tray(5, 1);
  const Model model(tray.workpiece);
  // Scores end at about 100, so no occurrence can reach this certainty and the search does not
  // stop early. The runner-up below depends on that, as the fourth copy must be followed to its
  // end to be named.
  model->settings.certainty = 101;
  model->settings.number = kAllOccurrences;
  const std::vector<Found> all = Find(tray.image, model);
  ASSERT_EQ(all.size(), 5);

  const Result small(2);
  // Five occurrences do not fit into a result with room for two. The call reports this in its
  // status, yet the result must still hold the two best in order.
  EXPECT_EQ(FindModelInImage(tray.image, model, small, FastestPaths()), Status::kInvalidParameter);
  EXPECT_EQ(small.Occurrences(), std::vector(all.begin(), all.begin() + 2));

  model->settings.number = 3;
  // Now the capacity of 2 is the tighter limit; in the next search, with a roomier result, the
  // number 3 is.
  EXPECT_EQ(Find(tray.image, model, small).size(), 2);
  const Result result;
  EXPECT_EQ(Find(tray.image, model, result), std::vector(all.begin(), all.begin() + 3));
  // With three occurrences reported, the fourth best of the full list is the runner-up.
  EXPECT_EQ(result->nextScore, all[3].score);
  EXPECT_EQ(result->nextX, all[3].x - 0.5);  // the centre pixel of a model 34 wide
  EXPECT_EQ(result->nextY, all[3].y);
  EXPECT_EQ(result->topLevelUsed, 2);

  // Once enough occurrences are certain, no further candidate is followed.
  model->settings.certainty = 80;
  EXPECT_EQ(Find(tray.image, model, result).size(), 3);
  // All three pass the lower certainty, so the search ends before it meets a fourth, and 0 stands
  // for no runner-up.
  EXPECT_EQ(result->nextScore, 0);

  // The many peaks below the acceptance score do not overfill a result.
  model->settings.number = kAllOccurrences;
  model->settings.firstLevel = 0;
  model->settings.acceptance = 70;
  // The capacity equals the number of copies, so a single weak peak stored beside them would be
  // one too many.
  EXPECT_EQ(Find(tray.image, model, Result(5)).size(), 5);
}

TEST(Find, NamesTheBestPeakBelowTheAcceptanceScoreAtFullSize) {
  const Picture pattern = Render({.width = 41, .height = 41, .grain = 4});
  Picture scene(200, 100, 128);
  Paste(scene, pattern, 20, 30);
  Paste(scene, pattern, 120, 40);
  // A grey square over the middle of the second copy: 120 + 13 = 133 and 40 + 13 = 53, with 13
  // pixels left on each side. This pulls its score below the acceptance of 90 but leaves enough
  // likeness for a clear peak.
  Paste(scene, Picture(15, 15, 128), 133, 53);
  const Model model(pattern);
  model->settings.number = 2;
  model->settings.acceptance = 90;
  // The search ends at half resolution, but the runner-up's place must come in full-size pixels:
  // 120 + 20 = 140 and 40 + 20 = 60, give or take one.
  model->settings.lastLevel = 1;
  const Result result;
  ASSERT_EQ(Find(ToImage(scene), model, result).size(), 1);
  EXPECT_TRUE(result->nextScore > 50 && result->nextScore < 90) << result->nextScore;
  EXPECT_EQ(result->nextLevel, 1);
  EXPECT_NEAR(result->nextX, 140, 1);
  EXPECT_NEAR(result->nextY, 60, 1);
}

TEST(Find, TakesCopiesWithinTheMarginsForOne) {
  const Picture pattern = Render({.width = 40, .height = 20, .grain = 4});
  Picture scene(100, 110, 128);
  for (const int64_t top : {20, 50}) Paste(scene, pattern, 30, top);  // 150 percent of the height apart
  struct Case {
    int16_t marginY;
    int64_t thorough;
    double angle;
    size_t count;
  };
  const Model model(pattern);
  model->settings.number = kAllOccurrences;
  model->settings.marginX = 80;
  // The copies are 30 pixels apart in y. A margin of 150 percent of the height 20 is exactly 30:
  // the normal search keeps both copies, the thorough one merges them. 155 percent (31) merges in
  // the normal search and 145 percent (29) separates even in the thorough one. Turned by 90
  // degrees, the x margin of 80 percent of 40 = 32 pixels lies along y and merges them, although
  // 75 percent of the height would be only 15.
  for (const Case& c : {Case{150, K_OFF, 0, 2}, Case{155, K_OFF, 0, 1}, Case{145, K_ON, 0, 2}, Case{150, K_ON, 0, 1},
                        Case{75, K_OFF, 90, 1}}) {
    model->settings.marginY = c.marginY;
    model->thoroughMode = c.thorough;
    model->angle = c.angle;
    EXPECT_EQ(Find(ToImage(scene), model).size(), c.count) << c.marginY << ", thorough " << c.thorough;
  }
}

// A pattern of stripes that repeat after 60 % of its width fits itself again a repeat aside, almost as well as at its
// place. Wherever the search ends, one copy is one occurrence: no two lie within each other's margins.
TEST(Find, ReportsNoTwoOccurrencesWithinEachOthersMargins) {
  constexpr int64_t kWidth = 20;
  constexpr int64_t kHeight = 15;
  constexpr double kRepeat = 0.6 * kWidth;
  constexpr double kTau = 2 * std::numbers::pi;
  const Picture texture = RenderBackground(160, 120, 9);
  // Blends 40 percent of the texture beneath with the stripes, so copies at different places
  // resemble each other without being equal. The sum can reach 0.4 * 255 + 70 + 90 + 10 = 272,
  // hence the clamp before the conversion to a byte.
  const auto stripes = [&](const Picture& under, int64_t left, int64_t top) {
    Picture striped = under.Crop(left, top, kWidth, kHeight);
    for (int64_t y = 0; y < kHeight; ++y) {
      for (int64_t x = 0; x < kWidth; ++x) {
        const double value = 0.4 * under.At(left + x, top + y) +
                             70 * std::sin(kTau * static_cast<double>(x) / kRepeat) + 90 +
                             10 * std::cos(kTau * static_cast<double>(y) / 11);
        striped.At(x, y) = static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
      }
    }
    return striped;
  };
  Picture scene = texture;
  const Picture pattern = stripes(texture, 30, 20);
  for (const PixelPoint at : {PixelPoint{30, 20}, PixelPoint{100, 30}, PixelPoint{50, 80}}) {
    Paste(scene, at.x == 30 ? pattern : stripes(texture, at.x, at.y), at.x, at.y);
  }
  const HostImage image = ToImage(scene);
  const Model model(pattern);
  model->settings.number = kAllOccurrences;
  model->settings.acceptance = 50;
  // Levels chosen by the accuracy, and a search of one level, whose whole map is cleared only half the margins round
  // each peak.
  const struct {
    int16_t accuracy;
    int16_t level;
  } cases[] = {{K_ACCURACY_COARSE, kNotSet},
               {K_ACCURACY_NORMAL, kNotSet},
               {K_ACCURACY_FINE, kNotSet},
               {K_ACCURACY_FINE, 0},
               {K_ACCURACY_NORMAL, 1}};
  for (const auto [accuracy, level] : cases) {
    model->settings.accuracy = accuracy;
    // Setting both ends to the same value gives a search of one level; kNotSet in both leaves the
    // choice to the search. Preprocess follows because the settings have changed.
    model->settings.firstLevel = model->settings.lastLevel = level;
    model.Preprocess();
    const std::vector<Found> found = Find(image, model);
    // A lower bound only, since stripes can also match beyond the margins of a copy, which this
    // test allows.
    EXPECT_GE(found.size(), 3u) << "accuracy " << accuracy << ", level " << level;
    for (size_t first = 0; first < found.size(); ++first) {
      for (size_t second = first + 1; second < found.size(); ++second) {
        const double dx = std::abs(found[first].x - found[second].x);
        const double dy = std::abs(found[first].y - found[second].y);
        // Two occurrences clash only if they are close in both directions, under 15 pixels in x
        // and 11.25 in y. A false match one repeat aside has dx = 12 and dy = 0, so it would fail
        // here.
        EXPECT_FALSE(dx < 0.75 * kWidth && dy < 0.75 * kHeight)
            << "accuracy " << accuracy << ", level " << level << ": " << found[first] << " and " << found[second];
      }
    }
  }
}

// A small model found in the very image that it was taught from scores 100 at its own place. At the default accuracy
// full size is searched with every second pixel, whose scores rise and fall within two positions, and a climb from a
// place a little aside must not stop on a lesser top there. The image: rectangles of many greys over one another, as
// the windows and ledges of a facade, seen at a quarter of the size.
TEST(Find, FindsASmallModelAtItsOwnPlaceInTheImageItWasTaughtFrom) {
  constexpr int64_t kReduction = 4;
  Picture fine(kReduction * 187, kReduction * 140, 128);
  uint32_t seed = 2;
  // A linear congruential generator with a fixed start gives the same picture on each run;
  // unsigned arithmetic wraps by definition. The low 8 bits are dropped because they repeat after
  // short periods in such a generator.
  const auto next = [&](uint32_t range) {
    seed = seed * 1103515245U + 12345U;
    return static_cast<int64_t>((seed >> 8) % range);
  };
  for (int rectangle = 0; rectangle < 3000; ++rectangle) {
    // Each draw has its own statement, which fixes the order of the draws. As arguments of one
    // call their order would be unspecified and the picture could differ between compilers.
    const int64_t width = 4 + next(60);
    const int64_t height = 4 + next(60);
    const int64_t left = next(static_cast<uint32_t>(fine.width));
    const int64_t top = next(static_cast<uint32_t>(fine.height));
    const auto grey = static_cast<uint8_t>(20 + next(215));
    for (int64_t y = top; y < std::min(top + height, fine.height); ++y) {
      for (int64_t x = left; x < std::min(left + width, fine.width); ++x) fine.At(x, y) = grey;
    }
  }
  const Picture image = ReducedByFour(fine, 0, 0, fine.width / kReduction, fine.height / kReduction);
  const PixelPoint at = {65, 15};
  const PixelSize size = {14, 16};
  const Model model(image.Crop(at.x, at.y, size.width, size.height));
  for (const int16_t accuracy : {int16_t{K_ACCURACY_COARSE}, int16_t{K_ACCURACY_NORMAL}}) {
    model->settings.accuracy = accuracy;
    model.Preprocess();
    const std::vector<Found> found = Find(ToImage(image), model);
    // The expected centre is 65 + 6.5 = 71.5 and 15 + 7.5 = 22.5.
    const Pose pose = {static_cast<double>(at.x) + CentreCoordinate(size.width),
                       static_cast<double>(at.y) + CentreCoordinate(size.height)};
    EXPECT_TRUE(found.size() == 1 && found[0].DistanceTo(pose) < 0.5 && found[0].score > 99)
        << "accuracy " << accuracy << ": " << (found.empty() ? "nothing" : testing::PrintToString(found[0]));
  }
}

// A strip on which the pattern fits at two places 8 pixels apart, and a third copy far away. At half resolution they
// rank left, right, far; at full resolution the right one beats the left one.
TEST(Find, DoesNotCountARetiredCandidateAsFound) {
  const Picture tile = Render({.width = 8, .height = 16, .grain = 2});
  Picture pattern(16, 16);
  Picture scene(120, 60, 128);
  for (const int64_t x : {0, 8}) Paste(pattern, tile, x, 0);
  // The tiles at 20, 28 and 36 let the two-tile pattern fit at 20 and at 28, sharing the middle
  // tile; those at 80 and 88 form the far copy.
  for (const int64_t x : {20, 28, 36, 80, 88}) Paste(scene, tile, x, 20);
  // Adds a checkerboard of the given cell size to one tile. Cells of 2 starting at even
  // coordinates fill whole 2 x 2 blocks and survive halving, while cells of 1 average out. So the
  // disturbances weigh 0, 14 and 20 at half resolution for left, right and far, but 24, 14 and 20
  // at full.
  const auto disturb = [&](int64_t left, int64_t cell, int amplitude) {
    for (int64_t y = 20; y < 36; ++y) {
      for (int64_t x = left; x < left + 8; ++x)
        scene.At(x, y) += (x / cell + y / cell) % 2 == 0 ? amplitude : -amplitude;
    }
  };
  disturb(20, 1, 24);  // which the 2 x 2 means do not see
  disturb(36, 2, 14);
  disturb(80, 2, 20);

  const Model model(pattern);
  model->settings.accuracy = K_ACCURACY_FINE;
  // With two wanted and a low certainty, the search may stop after two good candidates. The left
  // and right candidates end as one occurrence, so counting both would stop it before the far copy
  // at 80 + 7.5 = 87.5.
  model->settings.number = 2;
  model->settings.certainty = 70;
  for (const int64_t thorough : {K_OFF, K_ON}) {
    model->thoroughMode = thorough;
    ExpectOneOccurrenceAtEach(Find(ToImage(scene), model), {{35.5, 27.5}, {87.5, 27.5}});
  }
}

TEST(Find, MapsOccurrencesThroughARegionAndDropsThoseOutsideItsImage) {
  const Tray tray(3, 1);
  const Model model(tray.workpiece);
  model->settings.number = 2;
  // A quarter turn into an image that ends before the third copy.
  const RegionMapping region = {{0, 1, -1, 0, 5, 100}, 90, 80, 101};
  FindOptions options = FastestPaths();
  // Both pointers refer to the local region, which must outlive the searches that use these
  // options.
  options.resultMapping = options.positionCheck = &region;
  // The same quarter turn written out by hand. The copies at x = 28, 75.37 and 122.74 get y = 72,
  // 24.63 and -22.74, so the third falls above the mapped image.
  const auto mapped = [](Pose pose) { return Pose{pose.y + 5, 100 - pose.x}; };
  ExpectOneOccurrenceAtEach(Find(tray.image, model, options), {mapped(tray.poses[0]), mapped(tray.poses[1])});
  model->settings.number = kAllOccurrences;
  EXPECT_EQ(Find(tray.image, model, options).size(), 2);
  // Repeated with the search starting at full size, where dropping the third copy must work as
  // well.
  model->settings.firstLevel = 0;
  EXPECT_EQ(Find(tray.image, model, options).size(), 2);
}

TEST(Find, GivesTheSameForAChildForWrappedMemoryAndForACopy) {
  const Workpiece workpiece = {.width = 37, .height = 30, .grain = 4};
  const PixelRect part = {13, 9, 131, 102};
  Picture whole = RenderBackground(160, 120);
  Place(whole, workpiece, {50.3, 40.2});
  Place(whole, workpiece, {125, 95.5});  // flush with the part's last pixel
  const Picture crop = whole.Crop(part.x, part.y, part.width, part.height);
  const HostImage parent = ToImage(whole);
  const auto wrap = [&](const GuardedBuffer& memory) {
    // The rows are packed without padding, so the first and last pixel lie right at the ends of
    // the buffer.
    std::memcpy(memory.Data(), crop.pixels.data(), crop.pixels.size());
    return HostImage(HostBufCreate2d(memory.Data(), {crop.width, crop.height}, crop.width));
  };
  // One buffer has its guard behind the pixels and the other in front, so reading past either end
  // is covered.
  const GuardedBuffer beforeGuard(crop.pixels.size(), GuardedBuffer::Guard::kAfter);
  const GuardedBuffer afterGuard(crop.pixels.size(), GuardedBuffer::Guard::kBefore);

  const Model model(workpiece);
  model->settings.number = kAllOccurrences;
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    for (const int64_t borderMode : {K_BORDER_OVERHANG, K_OFF}) {
      for (const int16_t firstLevel : {kNotSet, int16_t{0}}) {
        const FeatureMaskScope mask(features);
        model->borderMode = borderMode;
        model->settings.firstLevel = firstLevel;
        const std::vector<Found> expected = Find(ToImage(crop), model);
        EXPECT_EQ(expected.size(), 2);
        // The child has real pixels of its parent around it, which the copy lacks. Equal results,
        // even with overhang, show that these neighbours do not enter the scores.
        EXPECT_EQ(Find(parent.Child(part), model), expected);
        EXPECT_EQ(Find(wrap(beforeGuard), model), expected);
        EXPECT_EQ(Find(wrap(afterGuard), model), expected);
      }
    }
  }
}

// Checks that the numbers are plausible, not that the places are right. NaN fails each comparison,
// so a score that is not a number is caught too; the upper limit leaves a little room for
// rounding.
void ExpectSaneOccurrences(KovId target, const Model& model) {
  for (const Found& found : Find(target, model)) {
    EXPECT_TRUE(std::isfinite(found.x) && std::isfinite(found.y) && found.score >= 0 && found.score <= 100.001)
        << found;
  }
}

TEST(Find, CopesWithDegenerateSizesAndFlatPictures) {
  const PixelSize modelSizes[] = {{2, 1}, {1, 2}, {2, 2}, {3, 3}, {1, 40}, {70, 2}, {5, 33}, {13, 12}, {90, 90}};
  const PixelSize targetSizes[] = {{1, 1}, {2, 3}, {7, 6}, {1, 50}, {60, 3}, {13, 12}, {47, 49}};
  int variant = 0;
  for (const PixelSize modelSize : modelSizes) {
    for (const PixelSize size : targetSizes) {
      for (const bool flat : {false, true}) {
        SCOPED_TRACE(testing::Message() << modelSize.width << " x " << modelSize.height << " in " << size.width << " x "
                                        << size.height);
        // Exactly as large as the picture, so a read outside a tiny target does not go unnoticed.
        // For the flat case the buffer is left as it was allocated.
        const GuardedBuffer memory(size.width * size.height);
        if (!flat) std::ranges::copy(RenderBackground(size.width, size.height).pixels, memory.Data());
        const HostImage target(HostBufCreate2d(memory.Data(), size, size.width));
        const Model model(Render({modelSize.width, modelSize.height, 1, 2}));
        model.Preprocess();
        model->settings.acceptance = 0;
        model->settings.number = 3;
        for (const int64_t borderMode : {K_BORDER_OVERHANG, K_OFF}) {
          // The remainders by 3, 5 and 7, with the border mode alternating, repeat after 2 * 3 * 5
          // * 7 = 210 variants. The loops run 9 * 7 * 2 * 2 = 252, so each combination of settings
          // occurs at least once.
          ++variant;
          model->borderMode = borderMode;
          model->thoroughMode = variant % 3 == 0 ? K_ON : K_OFF;
          // Level 7 is more than even the 90 pixel model can be halved, so the search has to cope
          // with a top level that does not exist.
          model->settings.firstLevel = variant % 5 < 2 ? 7 : kNotSet;
          model->settings.scoreSignMode = variant % 7 == 0 ? K_SIGN_GRADED : kNotSet;
          ExpectSaneOccurrences(target, model);
        }
      }
    }
  }

  const HostImage scene = ToImage(RenderBackground(80, 80));
  // A uniform model has no contrast to correlate, and one whose pixels are all masked has nothing
  // to compare. Neither may report an occurrence.
  EXPECT_TRUE(Find(scene, Model(Picture(20, 20, 77))).empty());
  const Model allDontCare(Workpiece{20, 20});
  allDontCare.SetDontCare({0, 0, 20, 20});
  EXPECT_TRUE(Find(scene, allDontCare).empty());
}

TEST(Find, CopesWithAbsurdSettings) {
  const Tray tray(2, 2);
  void (*const changes[])(ModelRecord&) = {
      [](ModelRecord& model) { model.settings.peakAllowance = INT64_MAX; },
      [](ModelRecord& model) { model.settings.peakAllowance = model.peakLimit = INT64_MIN; },
      [](ModelRecord& model) { model.settings.number = -5; },
      [](ModelRecord& model) { model.settings.acceptance = model.settings.certainty = NAN; },
      [](ModelRecord& model) { model.settings.intermediateMinScore = -INFINITY; },
      [](ModelRecord& model) { model.settings.marginX = model.settings.marginY = 0; },
      [](ModelRecord& model) { model.settings.marginX = INT16_MAX, model.angle = 45; },
      [](ModelRecord& model) { model.settings.firstLevel = -3, model.settings.lastLevel = INT16_MAX; },
      [](ModelRecord& model) { model.settings.speed = model.settings.levelStep = INT16_MAX; },
      [](ModelRecord& model) { model.referenceX = FLT_MAX, model.referenceY = -FLT_MAX; },
      [](ModelRecord& model) { model.pyramid->levelParams[2].referenceX = INT64_MAX; },
      [](ModelRecord& model) { model.angle = NAN; }};
  for (const auto change : changes) {
    // A fresh model for each change, so that absurd values do not add up. One change writes
    // through the pyramid pointer straight away, which requires that construction alone has built
    // the pyramid.
    const Model model(tray.workpiece);
    change(*model);
    ExpectSaneOccurrences(tray.image, model);
  }
}

TEST(Find, ReportsEveryFailedAllocationAndLeaksNothing) {
  const Tray tray(2, 2);
  const Model model(tray.workpiece);
  model->settings.number = kAllOccurrences;
  // Declared before the result and after tray and model: destruction runs in reverse, so the
  // result has released its memory when this check ends, and the two older objects do not count.
  const LeakCheck leaks;
  const Result result;
  result->targetCacheMode = K_ON;
  int64_t failing = 1;
  // Each pass lets a later allocation fail. The loop ends with the first pass in which none
  // failed, which means that the whole search has been covered.
  for (bool hasFailed = true; hasFailed; ++failing) {
    // The successful search at the end of a pass leaves a cached target. Without clearing it, the
    // next pass would skip the allocations that build the pyramid.
    ClearTargetCacheFields(*result);
    {
      const FailingAllocationScope failure(failing);
      const Status status = FindModelInImage(tray.image, model, result, FastestPaths());
      hasFailed = failure.HasFailed();
      EXPECT_EQ(status, hasFailed ? Status::kNoMemory : Status::kOk);
    }
    // The failure scope has ended, so the same result is used again under normal conditions: a
    // failed search must leave it usable.
    ExpectOneOccurrenceAtEach(Find(tray.image, model, result), tray.poses);
  }
  // The counter ends two above the number of failed passes, so this demands at least two failures.
  EXPECT_GT(failing, 3);
}

}  // namespace
}  // namespace kov::test
