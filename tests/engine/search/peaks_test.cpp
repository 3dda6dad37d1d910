// From scores to candidates, on maps that are written by hand.

#include "engine/search/peaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/search/candidate_pool.h"
#include "engine/search/climb.h"
#include "engine/search/descent.h"
#include "engine/search/sub_pixel.h"
#include "kernels/processor_info.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace pat;

using Places = std::vector<std::pair<int, int>>;

// A search of three levels, with the same margins at whichever level is looked at.
class Peaks : public testing::Test {
 protected:
  static constexpr int64_t kSide = 60;
  static constexpr int kTop = 2;

  ScoredBox Box(int level) {
    const bool hasSkips = level == plan_.top && plan_.levels[level].evaluation == Evaluation::kPruned;
    return {search_, level, kOnlyModel, {elements_.data(), kSide, kSide, kSide}, {}, margins_, {}, hasSkips};
  }

  void Replan(const SearchOverrides& overrides) {
    plan_ = PlanSearch(*model_, {400, 400}, overrides, SearchKind::kOneModel).value();
    list_ = {};
  }

  // The places of the candidates that are not retired.
  Places Candidates() const {
    Places places;
    for (const CandidateRecord& candidate : list_.candidates) {
      if (candidate.state != CandidateState::kRetired) places.emplace_back(candidate.peak.x, candidate.peak.y);
    }
    return places;
  }

  Places Extract(const SearchOverrides& overrides, const std::vector<MapPeak>& peaks) {
    Replan(overrides);
    std::ranges::fill(elements_, 0);
    for (const MapPeak& peak : peaks) elements_[peak.y * kSide + peak.x] = peak.score;
    ExtractScoreMapPeaks(Box(kTop), list_);
    return Candidates();
  }

  const Model model_{Picture(32, 32)};
  const ModelRecord* const models_[1] = {&*model_};
  SearchPlan plan_;
  const TargetPyramid target_{};
  const FindOptions options_{};
  SearchWorkspace workspace_;
  const SearchContext search_ = {models_, plan_, target_, options_, workspace_};
  std::vector<uint16_t> elements_ = std::vector<uint16_t>(kSide * kSide);
  PixelSize margins_ = {12, 4};
  CandidateList list_;
};

TEST_F(Peaks, ComeBestFirstAndInRowOrderOnATie) {
  EXPECT_EQ(Extract({.number = 0}, {{5, 30, 9000}, {50, 10, 9000}, {20, 10, 9000}, {30, 50, 20000}}),
            (Places{{30, 50}, {20, 10}, {50, 10}, {5, 30}}));
}

TEST_F(Peaks, EndBelowTheLeastScoreOnceTheNumberWantedIsReached) {
  const std::vector<MapPeak> peaks = {{10, 10, 2999}, {10, 20, 2998}, {10, 30, 500}};
  EXPECT_EQ(Extract({.number = 0}, peaks).size(), 1);
  EXPECT_EQ(list_.bestRejected.peak, (Point2D{10, 20}));
  EXPECT_EQ(Extract({.number = 2}, peaks).size(), 2);
  EXPECT_EQ(Extract({.number = 9}, peaks).size(), 3);
}

TEST_F(Peaks, EndAfterASharpDropOrAtTheCap) {
  EXPECT_EQ(Extract({.number = 1}, {{10, 10, 30000}, {10, 20, 19000}, {10, 30, 18000}}).size(), 2);
  EXPECT_EQ(Extract({.number = 1}, {{10, 10, 30000}, {10, 20, 21000}, {10, 30, 18000}}).size(), 3);
  std::vector<MapPeak> equal;
  for (int64_t y = 0; y < kSide; y += 5) equal.push_back({10, y, 25000});
  EXPECT_EQ(Extract({.number = 1}, equal).size(), 5);
  EXPECT_EQ(Extract({.number = 0}, equal).size(), 12);
}

TEST_F(Peaks, HideHalfTheMarginsAlongThePatternsOwnAxes) {
  // Whether a lower peak at an offset from a higher one is taken too.
  const auto survives = [&](double angle, int64_t dx, int64_t dy) {
    return Extract({.number = 0, .angle = angle}, {{30, 30, 30000}, {30 + dx, 30 + dy, 20000}}).size() == 2;
  };
  for (const double angle : {0.0, 180.0, -90.0}) {  // a negative angle counts as none
    EXPECT_FALSE(survives(angle, -6, 2) || survives(angle, 6, -2)) << angle;
    EXPECT_TRUE(survives(angle, 7, 0) && survives(angle, 0, -3)) << angle;
  }
  EXPECT_FALSE(survives(90, 2, 6) || survives(90, -2, -6));
  EXPECT_TRUE(survives(90, 3, 0) && survives(90, 0, 7));
  EXPECT_FALSE(survives(45, 4, -4) || survives(45, -4, 4) || survives(45, 1, 1));
  EXPECT_TRUE(survives(45, 5, -5) && survives(45, 2, 2));
  model_->thoroughMode = K_ON;
  EXPECT_TRUE(!survives(0, 3, 1) && survives(0, 4, 0) && survives(0, 0, 2));
  margins_.height = 0;  // which leaves a line
  EXPECT_TRUE(!survives(180, 3, 0) && survives(180, 4, 0) && survives(180, 2, 1));
}

// Half the margins, 6 x 2, are hidden to each side of a peak, but its descent looks only 2 to each side. Of what lies
// between, the local maxima that reach two thirds of the peak are kept.
TEST_F(Peaks, KeepTheLocalMaximaThatTheyHideBeyondTheBoxOfTheirDescent) {
  const std::vector<MapPeak> peaks = {{30, 30, 30000}, {35, 31, 20000}, {36, 31, 19000}, {24, 29, 21000},
                                      {32, 32, 25000}, {33, 30, 2000},  {37, 30, 20000}, {26, 31, 19999}};
  EXPECT_EQ(Extract({.number = 2}, peaks), (Places{{30, 30}, {37, 30}}));
  Places kept;
  for (const CandidateRecord& peak : list_.cleared) {
    EXPECT_EQ(peak.topPeak, (Point2D{30, 30}));
    EXPECT_EQ(peak.state, CandidateState::kNew);
    kept.emplace_back(peak.peak.x, peak.peak.y);
  }
  EXPECT_EQ(kept, (Places{{24, 29}, {35, 31}}));
  EXPECT_EQ(list_.cleared[0].score, ScoreInPercent(21000));

  // A last level has no descent that could fail, and a search for every occurrence none that could fall short.
  Extract({.number = 2, .acceptance = 5, .lastLevel = kTop}, peaks);
  EXPECT_TRUE(list_.cleared.IsEmpty());
  Extract({.number = 0}, peaks);
  EXPECT_TRUE(list_.cleared.IsEmpty());
}

TEST_F(Peaks, OfAThoroughClimbMergeStrictlyOnlyAtTheLastLevel) {
  struct Case {
    int level;
    MapPeak second;
    Places expected;
  };
  const Case cases[] = {{1, {32, 24, 15900}, {{20, 20}}},           {1, {32, 24, 18000}, {{20, 20}, {32, 24}}},
                        {1, {32, 24, 24100}, {{32, 24}}},           {1, {33, 20, 15900}, {{20, 20}, {33, 20}}},
                        {0, {32, 24, 20000}, {{20, 20}}},           {0, {32, 24, 20001}, {{32, 24}}},
                        {0, {20, 25, 20000}, {{20, 20}, {20, 25}}}, {0, {50, 50, 14000}, {{20, 20}}}};
  for (const Case& c : cases) {
    Replan({.acceptance = 50});
    RecordPeak(Box(c.level), {20, 20, 20000}, list_);
    RecordPeak(Box(c.level), c.second, list_);
    EXPECT_EQ(Candidates(), c.expected) << "level " << c.level << ", score " << c.second.score;
    EXPECT_EQ(list_.acceptanceCount, c.expected.size());
  }
}

TEST_F(Peaks, OfAnOrdinaryClimbRetireWorseNeighboursOfTheSameModel) {
  Replan({.acceptance = 50});
  RecordPeakForModel(Box(0), {20, 20, 25000}, false, list_);
  RecordPeakForModel(Box(0), {32, 20, 25000}, true, list_);  // exactly one margin away
  RecordPeakForModel(Box(0), {32, 23, 24000}, true, list_);
  EXPECT_EQ(Candidates(), (Places{{20, 20}, {32, 20}}));
  EXPECT_EQ(list_.bestRejected.peak, (Point2D{32, 23}));

  RecordPeakForModel(Box(0), {20, 20, 25000}, true, list_);  // the same place, better refined
  EXPECT_EQ(Candidates(), (Places{{32, 20}, {20, 20}}));
  RecordPeakForModel(Box(0), {26, 21, 26000}, true, list_);
  EXPECT_EQ(Candidates(), (Places{{26, 21}}));
  EXPECT_EQ(list_.certaintyCount, 1);

  ScoredBox otherModel = Box(0);
  otherModel.modelIndex = 1;
  RecordPeakForModel(otherModel, {26, 21, 20000}, true, list_);
  EXPECT_EQ(Candidates().size(), 2);
}

TEST_F(Peaks, OfOtherModelsAtTheSamePlaceGoAlongWithTheBest) {
  Replan({});
  CandidateList store;
  for (const MapPeak& peak : {MapPeak{10, 10, 30000}, {40, 40, 29000}, {14, 6, 16000}, {10, 10, 14000}}) {
    store.Add(Box(kTop).CandidateAt(peak), Box(kTop).Params());
  }
  model_->peakLimit = 3;
  SortAndLimitCandidates(store, *model_, list_);
  EXPECT_EQ(Candidates(), (Places{{10, 10}, {40, 40}, {14, 6}}));

  ASSERT_TRUE(ReactivateCandidates(list_, 1, kMaxNearDuplicates));
  EXPECT_EQ(list_.candidates[1].state, CandidateState::kNew);
  EXPECT_EQ(list_.candidates[2].state, CandidateState::kToSearch);
}

TEST_F(Peaks, AreReachedFromAnywhereInABoxButOnlyNearOnesByAShortClimb) {
  Replan({});
  const Picture area = Render({.width = 40, .height = 40, .grain = 16});
  const Model model(area.Crop(7, 2, 32, 32));
  const PositionScorer scorer(ViewOf(area), model.Level(0), plan_.levels[0], GetSimdFlags());
  ScoredBox box = Box(0);
  box.map = box.map.Window(0, 0, kMaxClimbBoxSide, kMaxClimbBoxSide);
  for (const auto climb : {ClimbToPeak, ClimbThoroughly}) {
    for (const PixelPoint start : {PixelPoint{7, 2}, PixelPoint{8, 1}, PixelPoint{0, 8}}) {
      list_ = {};
      MarkNotScored(box.map);
      climb(scorer, box, {{start}}, list_);
      ASSERT_EQ(Candidates(), (Places{{7, 2}})) << start.x;
      const bool needsWholeBox = climb == ClimbToPeak && start.x == 0;
      EXPECT_EQ(ScoreAt(box.map, 8, 8) != kNotScored, needsWholeBox);
    }
  }
}

// The level above can put a copy flush with an edge beyond where the model fits, so a box beside an edge is climbed
// from a second start too, which may stand on a lesser top beside the copy; whichever start climbs to the copy, the
// copy is recorded.
TEST_F(Peaks, AreRecordedFromTheStartWhoseClimbEndsHigher) {
  Replan({});
  // The copy at (0, 0), and the pattern blended half and half with other grey at (8, 8).
  const Picture pattern = Render({.width = 8, .height = 8, .seed = 9, .grain = 3});
  const Picture other = Render({.width = 8, .height = 8, .seed = 4, .grain = 3});
  Picture area = Render({.width = 16, .height = 16, .seed = 5, .grain = 3});
  Paste(area, pattern, 0, 0);
  for (int64_t y = 0; y < 8; ++y) {
    for (int64_t x = 0; x < 8; ++x) area.At(8 + x, 8 + y) = (pattern.At(x, y) + other.At(x, y)) / 2;
  }
  const Model model(pattern);
  const PositionScorer scorer(ViewOf(area), model.Level(0), plan_.levels[0], GetSimdFlags());
  ScoredBox box = Box(0);
  box.map = box.map.Window(0, 0, kMaxClimbBoxSide, kMaxClimbBoxSide);
  const auto climb = [&](const ClimbStartList& starts) {
    list_ = {};
    MarkNotScored(box.map);
    ClimbToPeak(scorer, box, starts, list_);
    return Candidates();
  };
  std::vector<PixelPoint> lesserTops;
  for (int64_t y = 0; y < box.map.height; ++y) {
    for (int64_t x = 0; x < box.map.width; ++x) {
      if (climb({{PixelPoint{x, y}}}) != Places{{0, 0}}) lesserTops.push_back({x, y});
    }
  }
  ASSERT_FALSE(lesserTops.empty());
  for (const PixelPoint lesser : lesserTops) {
    EXPECT_EQ(climb({{PixelPoint{1, 0}, lesser}, 2}), (Places{{0, 0}})) << lesser.x << ", " << lesser.y;
    EXPECT_EQ(climb({{lesser, PixelPoint{1, 0}}, 2}), (Places{{0, 0}})) << lesser.x << ", " << lesser.y;
  }
}

// A level between the first and the last scans the whole box of a candidate whose climb does not end on a peak. In
// noise, half the positions beside the peak score 0, and a pruned scan would skip the peak after them.
TEST_F(Peaks, AreFoundByTheWholeBoxOfALevelBetweenTheFirstAndTheLastWithPruningOn) {
  const WorkerCountScope oneWorker(1);  // so that pruning reaches through all rows of the box
  Replan({.pruneMode = K_ON});
  ASSERT_EQ(plan_.top, kTop);
  ASSERT_EQ(plan_.last, 0);
  int found = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Picture noise(40, 40);
    std::mt19937 random(seed);
    for (uint8_t& pixel : noise.pixels) pixel = static_cast<uint8_t>(random() % 256);
    const Model model(noise.Crop(7, 2, 32, 32));
    const PositionScorer scorer(ViewOf(noise), model.Level(0), plan_.levels[1], GetSimdFlags());
    const ScoreMap map = Box(1).map.Window(0, 0, kMaxClimbBoxSide, kMaxClimbBoxSide);
    MarkNotScored(map);
    MapPeak best;
    ScanWholeBox(scorer, map, plan_.levels[1].evaluation, best);
    found += best.x == 7 && best.y == 2 && best.score == kPerfectScore ? 1 : 0;
  }
  EXPECT_EQ(found, 20);
}

TEST_F(Peaks, ScoreAlikeWhetherTheirWindowSumsAreNarrowWideGivenByHandOrLeftToTheKernel) {
  Replan({.firstLevel = 0});
  const Picture area = Render({.width = 40, .height = 40, .grain = 16});
  const Model model(area.Crop(7, 2, 32, 32));
  const LevelRecord& level = model.Level(0);
  constexpr int64_t kPositions = 9;  // per row and column
  using Scores = std::array<uint16_t, kPositions * kPositions>;
  const auto scan = [&](WindowSumsFn fill) {
    WindowSums sums;
    Status status = Status::kOk;
    AllocWindowSums(sums, kPositions, kPositions, status);
    if (fill != nullptr) fill(ViewOf(area), 32, 32, sums);
    const PositionScorer scorer(ViewOf(area), level, plan_.levels[0], GetSimdFlags(), fill ? &sums : nullptr);
    EXPECT_EQ(scorer.HasNarrowSums(), fill == WindowSums32C);
    Scores scores{};
    const ScoreMap map = {scores.data(), kPositions, kPositions, kPositions};
    MarkNotScored(map);
    MapPeak best;
    ScanBoxPositions(scorer, map, {0, 0, kPositions, kPositions}, Evaluation::kFull, best);
    EXPECT_EQ(best.x * 100 + best.y, 702);
    EXPECT_EQ(best.score, kPerfectScore);
    return scores;
  };
  const Scores byKernel = scan(nullptr);
  EXPECT_EQ(scan(WindowSums32C), byKernel);
  EXPECT_EQ(scan(WindowSums64C), byKernel);

  // Sums of the area under the model, added up here.
  const ModelView view = level.AsModelView();
  const PositionSumsFn preset = SelectModelSumKernel(WindowSumsSource::kPreset, view, 1, GetSimdFlags());
  for (int64_t y = 0; y < kPositions; ++y) {
    for (int64_t x = 0; x < kPositions; ++x) {
      int64_t s1 = 0;
      int64_t s2 = 0;
      for (int64_t row = y; row < y + 32; ++row) {
        for (int64_t column = x; column < x + 32; ++column) {
          s1 += area.At(column, row);
          s2 += area.At(column, row) * area.At(column, row);
        }
      }
      const PositionSums position = {&area.pixels[y * area.width + x], area.width, &view, 1};
      const auto expected = static_cast<RawScore>(byKernel[y * kPositions + x]);
      ASSERT_EQ(ScoreFromSumsB(position, s1, s2, preset, view.step1, kNotSet), expected) << x << ", " << y;
      ASSERT_EQ(
          ScoreFromSumsA(position, static_cast<int32_t>(s1), static_cast<int32_t>(s2), preset, view.step1, kNotSet),
          expected);
    }
  }
}

// A climb that scans its whole box takes S1 and S2 from window sums where the model has no mask and the search has room
// for them; every element is then what the kernel gives for that position alone, and the same peak is recorded.
TEST_F(Peaks, OfAClimbThatScansTheWholeBoxScoreAsTheKernelScoresEachPosition) {
  Replan({.firstLevel = 0});
  const Picture area = Render({.width = 40, .height = 39, .grain = 16});
  const Model model(area.Crop(7, 2, 32, 30));
  const PositionScorer scorer(ViewOf(area), model.Level(0), plan_.levels[0], GetSimdFlags());
  ASSERT_TRUE(scorer.CanTakeWindowSums());
  ScoredBox box = Box(0);
  box.map = box.map.Window(0, 0, kMaxClimbBoxSide, kMaxClimbBoxSide - 1);
  const auto climb = [&] {
    list_ = {};
    MarkNotScored(box.map);
    ClimbToPeak(scorer, box, {{PixelPoint{0, 8}}}, list_);
    return Candidates();
  };
  const Places byKernel = climb();
  Status status = Status::kOk;
  AllocWindowSums(workspace_.climbSums, kMaxClimbBoxSide, kMaxClimbBoxSide, status);
  ASSERT_EQ(status, Status::kOk);
  EXPECT_EQ(climb(), byKernel);
  EXPECT_EQ(byKernel, (Places{{7, 2}}));
  for (int64_t y = 0; y < box.map.height; ++y) {
    for (int64_t x = 0; x < box.map.width; ++x) ASSERT_EQ(ScoreAt(box.map, x, y), scorer.Score(x, y)) << x << ", " << y;
  }
}

TEST_F(Peaks, PrunedScanSkipsWhatFollowsAZeroButKeepsTheScoresItHas) {
  Replan({.firstLevel = 0});
  Picture stripes(10, 10);  // on which a model of them scores only in the odd columns
  for (size_t index = 0; index < stripes.pixels.size(); index += 2) stripes.pixels[index] = 200;
  const Model model(stripes.Crop(1, 0, 4, 4));
  const PositionScorer scorer(ViewOf(stripes), model.Level(0), plan_.levels[0], GetSimdFlags());
  using Scores = std::array<uint16_t, 6>;
  const auto scan = [&](Evaluation evaluation) {
    Scores scores{};
    const ScoreMap map = {scores.data(), 2, 3, 2};
    MarkNotScored(map);
    map.At(1, 1) = 123;
    MapPeak best;
    ScanBoxPositions(scorer, map, {0, 0, 2, 3}, evaluation, best);
    return scores;
  };
  EXPECT_EQ(scan(Evaluation::kFull), (Scores{0, 30000, 0, 123, 0, 30000}));
  EXPECT_EQ(scan(Evaluation::kPruned), (Scores{0, kPrunedScore, kPrunedScore, 123, 0, kPrunedScore}));
}

TEST_F(Peaks, TakeNoElementThatPruningSkippedIntoTheirFit) {
  // Pruning skipped the position above the peak.
  const std::vector<MapPeak> scores = {
      {10, 9, kPrunedScore}, {9, 10, 15000}, {10, 10, 20000}, {11, 10, 15000}, {10, 11, 18000}};
  Extract({.firstLevel = kTop, .lastLevel = kTop - 1, .pruneMode = K_ON}, scores);
  ASSERT_FALSE(list_.candidates.IsEmpty());
  EXPECT_EQ(list_.candidates[0].position, (Point2D{10, 10}));
  EXPECT_DOUBLE_EQ(list_.candidates[0].score, 20000.5 / 300);

  // Without pruning the same element is a score, if a poor one, and the peak lies toward the higher one below.
  Extract({.firstLevel = kTop, .lastLevel = kTop - 1, .pruneMode = K_OFF}, scores);
  ASSERT_FALSE(list_.candidates.IsEmpty());
  EXPECT_GT(list_.candidates[0].position.y, 10.3);
}

// Refines the middle one of nine scores.
CandidateRecord Refined(std::array<uint16_t, 9> scores) {
  CandidateRecord candidate = {.score = -1};
  RefineSubPixel({scores.data(), 3, 3, 3}, 1, 1, 1, candidate);
  return candidate;
}

TEST(CandidateRawScores, CompareInUnitsOfAPerfectScoreHighestFirst) {
  const struct {
    RawScore a;
    RawScore b;
    int32_t expected;
  } cases[] = {{30000, 0, -900000000}, {0, 30000, 900000000}, {17, 17, 0}, {kNotScored, 2, 90000}};
  for (const auto& [a, b, expected] : cases) {
    EXPECT_EQ(CompareCandidateRawScore({0, 0, a}, {5, 5, b}), expected) << a << " against " << b;
  }
}

TEST(SubPixel, FindsTheTopOfATiltedSurface) {
  const Point2D top = {0.3, -0.2};
  std::array<int, 9> scores{};
  for (int index = 0; index < 9; ++index) {
    const int row = index / 3;
    const double x = index % 3 - 1 - top.x;
    const double y = row - 1 - top.y;
    scores[index] = static_cast<int>(std::lround(std::pow(160 - 20 * x * x - 15 * y * y + 12 * x * y, 2)));
  }
  const Vertex2D vertex = FitQuadratic3x3(scores);
  EXPECT_LT((vertex.offset - top).Length(), 1e-3);
  EXPECT_NEAR(vertex.value, 160 * 160, 1);

  std::array<uint16_t, 9> elements{};
  std::ranges::copy(scores, elements.begin());
  EXPECT_LT((Refined(elements).position - top).Length(), 1e-3);
}

// A neighbour outside the map is no sample at all: that axis is fitted through the peak and the two elements on its
// other side. Without the level's pixels to score the model's inner part, a neighbour where the model overhangs counts
// as any other.
TEST(SubPixel, FitsAnAxisBesideTheMapFromTheElementsOnItsInnerSide) {
  constexpr int64_t kSide = 5;
  // A column of scores down the middle of the map, and lower ones beside it, so that each row has its top there.
  const auto refined = [](std::array<uint16_t, kSide> column, int64_t peakY, int64_t firstInside) {
    std::array<uint16_t, kSide * kSide> elements{};
    for (int64_t y = 0; y < kSide; ++y) {
      for (int64_t x = 0; x < kSide; ++x) elements[y * kSide + x] = x == 2 ? column[y] : column[y] / 2 + 1;
    }
    CandidateRecord candidate = {.position = {2, static_cast<double>(peakY)}, .score = -1};
    RefineSubPixel({elements.data(), kSide, kSide, kSide}, 2, peakY, 1, candidate,
                   {.inside = {0, firstInside, kSide - 1, kSide - 1}});
    return candidate.position;
  };
  const struct {
    std::array<uint16_t, kSide> column;
    int64_t peakY;
    double y;
  } cases[] = {
      {{30000, 29000, 24000, 1, 1}, 0, 0.25},  // nothing above the map
      {{30000, 20000, 15000, 1, 1}, 0, 0},     // a parabola that opens upward
      {{1, 1, 24000, 29000, 30000}, 4, 3.75},  // nothing below the map
  };
  for (const auto& [column, peakY, y] : cases) {
    const Point2D position = refined(column, peakY, 0);
    EXPECT_EQ(position.x, 2) << column[peakY];
    EXPECT_EQ(position.y, y) << column[peakY];
  }
  const std::array<uint16_t, kSide> column = {5000, 29500, 30000, 29000, 24000};
  EXPECT_EQ(refined(column, 2, 3), refined(column, 2, 0));
  EXPECT_NEAR(refined(column, 2, 0).y, 2 - 1.0 / 6, 1e-12);
}

// Beside an edge the inner part's sums may come from the whole model's sums that the climb kept, less those of the
// pixels that the part leaves out: the fit is the same, whatever lies beyond the level, for every instruction set.
TEST(SubPixel, FitsBesideAnEdgeAlikeFromTheWholeModelsKeptSums) {
  constexpr int64_t kBorder = 2;
  const PixelSize level = {46, 41};
  const PixelSize model = {40, 35};
  std::mt19937 random(11);
  const auto randomPixels = [&](int64_t count) {
    std::vector<uint8_t> pixels(static_cast<size_t>(count));
    for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random() % 256);
    return pixels;
  };
  // A smooth texture, of which the model is the top-left corner, so that the nine scores rise and fall around a copy.
  std::vector<uint8_t> target = randomPixels(level.width * level.height);
  for (int64_t y = 0; y < level.height; ++y) {
    for (int64_t x = 0; x < level.width; ++x) {
      const double wave = 60 * std::sin(0.3 * x + 0.2 * y) + 40 * std::cos(0.17 * x - 0.25 * y);
      target[y * level.width + x] = static_cast<uint8_t>(std::lround(128 + wave) + target[y * level.width + x] % 16);
    }
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(model.width * model.height));
  for (int64_t y = 0; y < model.height; ++y) {
    std::copy_n(&target[y * level.width], model.width, &pixels[y * model.width]);
  }
  // The area that a climb scores: the level, with anything at all beyond it.
  const PixelSize areaSize = {level.width + 2 * kBorder, level.height + 2 * kBorder};
  std::vector<uint8_t> area = randomPixels(areaSize.width * areaSize.height);
  for (int64_t y = 0; y < level.height; ++y) {
    std::copy_n(&target[y * level.width], level.width, &area[(y + kBorder) * areaSize.width + kBorder]);
  }
  const PixelSize mapSize = {areaSize.width - model.width + 1, areaSize.height - model.height + 1};
  std::vector<KeptSums::Sums> whole(static_cast<size_t>(mapSize.width * mapSize.height));
  std::vector<uint8_t> isKept(whole.size(), 1);
  for (int64_t y = 0; y < mapSize.height; ++y) {
    for (int64_t x = 0; x < mapSize.width; ++x) {
      KeptSums::Sums sums = {0, 0, 0};
      for (int64_t row = 0; row < model.height; ++row) {
        for (int64_t column = 0; column < model.width; ++column) {
          const uint64_t image = area[(y + row) * areaSize.width + x + column];
          sums.s1 += image;
          sums.s2 += image * image;
          sums.s12 += image * pixels[row * model.width + column];
        }
      }
      whole[y * mapSize.width + x] = sums;
    }
  }
  const KeptSums kept = {.sums = {whole.data(), mapSize.width, mapSize.height, mapSize.width},
                         .isKept = {isKept.data(), mapSize.width, mapSize.height, mapSize.width},
                         .area = {area.data(), areaSize.width, areaSize.height, areaSize.width}};
  const int64_t last = kBorder + level.width - model.width;
  const int64_t lastRow = kBorder + level.height - model.height;
  const auto refined = [&](PixelPoint peak, const KeptSums* sums, ProcessingPathFlags flags) {
    std::vector<uint16_t> elements(static_cast<size_t>(mapSize.width * mapSize.height));
    for (int64_t y = 0; y < mapSize.height; ++y) {
      for (int64_t x = 0; x < mapSize.width; ++x) {
        const int64_t away = std::abs(x - peak.x) + std::abs(y - peak.y);
        elements[y * mapSize.width + x] = static_cast<uint16_t>(std::max<int64_t>(30000 - 2000 * away, 1));
      }
    }
    const LevelPlacement placement = {.inside = {kBorder, kBorder, last, lastRow},
                                      .target = {target.data(), level.width, level.height, level.width},
                                      .model = {pixels.data(), model.width, model.height, model.width},
                                      .modelAtFirstElement = {-kBorder, -kBorder},
                                      .fitsInnerPart = true,
                                      .isFullSize = true,
                                      .pathFlags = flags,
                                      .kept = sums};
    CandidateRecord candidate = {.position = {static_cast<double>(peak.x), static_cast<double>(peak.y)}, .score = -1};
    RefineSubPixel({elements.data(), mapSize.width, mapSize.height, mapSize.width}, peak.x, peak.y, 1, candidate,
                   placement);
    return std::pair{candidate.position, candidate.score};
  };
  const PixelPoint peaks[] = {
      {kBorder, kBorder}, {last, kBorder}, {kBorder, lastRow},         {last, lastRow},    {kBorder, 3}, {last, 3},
      {4, kBorder},       {4, lastRow},    {kBorder - 1, lastRow - 1}, {last + 1, kBorder}};
  for (const ProcessingPathFlags flags : {ProcessingPathFlags::kPlain, GetSimdFlags()}) {
    for (const PixelPoint& peak : peaks) {
      EXPECT_EQ(refined(peak, &kept, flags), refined(peak, nullptr, flags)) << peak.x << ", " << peak.y;
    }
  }
  // The kept sums are what the fit reads: a wrong one moves the peak.
  whole[kBorder * mapSize.width + kBorder].s12 -= whole[kBorder * mapSize.width + kBorder].s12 / 10;
  EXPECT_NE(refined({kBorder, kBorder}, &kept, GetSimdFlags()), refined({kBorder, kBorder}, nullptr, GetSimdFlags()));
}

TEST(SubPixel, FallsBackToOneParabolaForEachAxisThatHasAPeak) {
  constexpr uint16_t kNone = 0xFFFF;
  const CandidateRecord across = Refined({0, kNone, 0, 20000, 30000, 10000, 0, 20000, 0});
  EXPECT_NEAR(across.position.x, -1.0 / 6, 1e-12);
  EXPECT_EQ(across.position.y, 0);
  EXPECT_DOUBLE_EQ(across.score, 100);

  // Along x the scores rise almost in a line, whose vertex would lie thousands of pixels away.
  const CandidateRecord onASlope = Refined({1, 9000, 1, 10000, 15000, 19999, 1, 9000, 1});
  EXPECT_EQ(onASlope.position, Point2D{});
  EXPECT_DOUBLE_EQ(onASlope.score, 15000.5 / 300);

  // A ridge that rises towards a corner has its top outside the middle element.
  const CandidateRecord onARidge = Refined({10000, 12000, 5000, 12000, 20000, 18000, 5000, 18000, 26000});
  EXPECT_NEAR(onARidge.position.x, 0.3, 1e-12);
  EXPECT_NEAR(onARidge.position.y, 0.3, 1e-12);

  EXPECT_EQ(Refined({7, 7, 7, 7, 7, 7, 7, 7, 7}).position, Point2D{});
  EXPECT_EQ(Refined({9, 0, 9, 9, 20, 0, 9, 9, 9}).score, -1);
}

}  // namespace
}  // namespace kov::test
