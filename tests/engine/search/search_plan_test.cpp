/*
 * Checks the plan that PlanSearch derives from a model, an image size, overrides and a search
 * kind, without running a search. Every test goes through Plan, which fixes the image at 640 by
 * 480. The tests vary the overrides or write to the model between calls, and a value written there
 * stays in force for the later calls of the same test. Entries of plan.levels are indexed by
 * level, with level 0 at full resolution and plan.top the coarsest.
 */
#include "engine/search/search_plan.h"

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"

namespace kov::test {
namespace {

using namespace pat;

SearchPlan Plan(const Model& model, const SearchOverrides& overrides = {}, SearchKind kind = SearchKind::kOneModel) {
  return PlanSearch(*model, {640, 480}, overrides, kind).value();
}

TEST(SearchPlan, RegionSurroundsTheWindowAndTheWindowLimitsTheTopLevel) {
  const Model model(Picture(31, 31));
  const SearchPlan plan = Plan(model, {.window = PixelRect{100, 470, 20, 50}});
  // The window is cut at the image edge: 470 + 50 passes 480, so 10 rows remain.
  EXPECT_EQ(plan.geometry.window, (PixelRect{100, 470, 20, 10}));
  EXPECT_EQ(plan.geometry.region, (PixelRect{68, 436, 82, 44}));
  EXPECT_EQ(plan.top, 1);
  // A LevelWindow holds the first and last positions, both included: 20 columns from 100 end at
  // 119.
  EXPECT_EQ(plan.levels[0].window, (LevelWindow{100, 470, 119, 479}));
  EXPECT_EQ(plan.levels[1].window, (LevelWindow{14, 15, 25, 19}));

  EXPECT_EQ(Plan(model, {.window = PixelRect{100, 100, 12, 12}}).top, 2);
  // With no window set, level 2 measures 160 by 120 and two positions are left out at each side,
  // which gives 2 to 157 and 2 to 117.
  EXPECT_EQ(Plan(model).levels[2].window, (LevelWindow{2, 2, 157, 117}));
}

TEST(SearchPlan, SpeedAndAccuracyDecideWhichLevelsSkipPixels) {
  struct Case {
    int16_t speed, accuracy, levelStep, firstLevel;
    std::vector<int> steps;
  };
  // Steps are listed from level 0 up. At speed 2, lowering the accuracy from 3 to 1 makes zero,
  // one, then two levels skip pixels. A levelStep that is set overrides both settings, and the top
  // level still visits every pixel.
  const Case cases[] = {{2, 2, kNotSet, 2, {2, 1, 1}}, {2, 3, kNotSet, 2, {1, 1, 1}},
                        {1, 1, kNotSet, 2, {1, 1, 1}}, {2, 1, kNotSet, 2, {2, 2, 1}},
                        {3, 3, kNotSet, 2, {2, 1, 1}}, {3, 2, kNotSet, 2, {2, 2, 1}},
                        {4, 1, 1, 2, {1, 1, 1}},       {0, 3, 2, 2, {2, 2, 1}},
                        {4, 1, 2, 1, {2, 1}},          {4, 1, 2, 0, {1}}};
  const Model model(Picture(64, 64));
  for (const Case& c : cases) {
    model->settings.speed = c.speed;
    model->settings.accuracy = c.accuracy;
    model->settings.levelStep = c.levelStep;
    std::vector<int> steps;
    for (const LevelPlan& level : Plan(model, {.firstLevel = c.firstLevel}).levels) steps.push_back(level.params.stepX);
    EXPECT_EQ(steps, c.steps) << "speed " << c.speed << ", accuracy " << c.accuracy << ", step " << c.levelStep;
  }
}

TEST(SearchPlan, EachLevelKeepsCandidatesAboveItsOwnScore) {
  struct Case {
    int16_t top, last;
    bool thorough;
    float intermediate;
    std::vector<float> scores;  // from the last level up
  };
  // The last level takes the acceptance of 16 and a top level of 3 takes half of it. An
  // intermediate score of 30 replaces both values between them, but in thorough mode only the one
  // at level 1, while level 2 gets 10.
  const Case cases[] = {{3, 0, false, kNotSet, {16, 10, 1, 8}},
                        {3, 0, true, kNotSet, {16, 10, 5, 5}},
                        {3, 0, false, 30, {16, 30, 30, 8}},
                        {3, 0, true, 30, {16, 30, 10, 8}},
                        {1, 0, false, kNotSet, {16, 10}},
                        {3, 1, false, kNotSet, {16, 1, 8}},
                        {2, 2, false, kNotSet, {16}}};
  const Model model(Picture(64, 64));
  for (const Case& c : cases) {
    model->thoroughMode = c.thorough ? K_ON : K_OFF;
    model->settings.intermediateMinScore = c.intermediate;
    const SearchPlan plan = Plan(model, {.acceptance = 16, .firstLevel = c.top, .lastLevel = c.last});
    std::vector<float> scores;
    for (int level = plan.last; level <= plan.top; ++level) scores.push_back(plan.levels[level].params.minScoreKept);
    EXPECT_EQ(scores, c.scores);
  }
}

// A skipped position is lost at the last level, and at a level between it is lost to the box scan of a climb, so only
// the top level, which goes back for what it skipped beside a score, prunes.
TEST(SearchPlan, PrunesOnlyTheTopLevelWherePreprocessingAllowsItUnlessToldOtherwise) {
  const Model model(Picture(64, 64));
  // The checks below index levels[3], so the top level has to be 3.
  ASSERT_EQ(Plan(model).top, 3);
  model->pyramid->levelParams[3].pruned = 1;
  model->pyramid->levelParams[2].pruned = 1;
  EXPECT_EQ(Plan(model).levels[3].evaluation, Evaluation::kPruned);
  EXPECT_EQ(Plan(model).levels[2].evaluation, Evaluation::kFull);
  EXPECT_EQ(Plan(model, {.pruneMode = K_OFF}).levels[3].evaluation, Evaluation::kFull);
  for (int level = 0; level <= 2; ++level) {
    EXPECT_EQ(Plan(model, {.pruneMode = K_ON}).levels[level].evaluation, Evaluation::kFull) << level;
  }
  // Here the top level is also the last one, and being last wins even over K_ON.
  EXPECT_EQ(Plan(model, {.lastLevel = 3, .pruneMode = K_ON}).levels[3].evaluation, Evaluation::kFull);
}

TEST(SearchPlan, SignMode5IgnoresTheSignUntilTheLastLevel) {
  const Model model(Picture(64, 64));
  model->settings.scoreSignMode = 5;
  const SearchPlan plan = Plan(model, {.lastLevel = 1});
  EXPECT_EQ(plan.levels[2].scoreSignMode, K_SIGN_IGNORED);
  EXPECT_EQ(plan.levels[1].scoreSignMode, 5);
}

TEST(SearchPlan, CapsThePeaksByTheNumberWantedUnlessALimitIsSet) {
  const Model model(Picture(64, 64));
  model->settings.number = 2;
  // The cap is 7 for a number of 2. The allowance of 10 raises it to 17 and the pooled kind to 24,
  // whereas peakLimit replaces the whole sum.
  EXPECT_EQ(Plan(model).peakCap, 7);
  model->settings.peakAllowance = 10;
  EXPECT_EQ(Plan(model).peakCap, 17);
  EXPECT_EQ(Plan(model, {}, SearchKind::kPooled).peakCap, 24);
  model->peakLimit = 3;
  EXPECT_EQ(Plan(model).peakCap, 3);
}

}  // namespace
}  // namespace kov::test
