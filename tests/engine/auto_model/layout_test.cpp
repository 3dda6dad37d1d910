// The arithmetic of a selection, against figures worked out by hand.

#include <array>
#include <vector>

#include "engine/auto_model/analysis_images.h"
#include "engine/auto_model/analysis_layout.h"
#include "engine/auto_model/candidates.h"
#include "engine/auto_model/window_trial.h"
#include "support/api_fixture.h"

namespace kov::pat {
namespace {

using namespace kov::test;

// Of each line: its start, its centre, the first centre of its rivals and their number.
using Lines = std::vector<std::array<int64_t, 4>>;

// Flattens each line into four numbers, so that a whole axis can be compared with a table at once.
Lines LinesOf(const AxisLayout& axis) {
  Lines lines;
  for (const GridLine& line : axis.GridLines()) {
    lines.push_back({line.window.start, line.centre, line.rivals.start, line.rivals.length});
  }
  return lines;
}

TEST(AnalysisLayoutTest, GridOverlapsByHalfAndClosesAtTheEdge) {
  const AnalysisLayout layout = PlanAnalysis({.size = {20, 21}, .radiusX = 4}, {63, 50}, {}).value();
  // The 63 columns are cut to 60, with one of the three spare ones on the left.
  EXPECT_EQ(layout.Area(), (PixelRect{1, 0, 60, 50}));
  // Starts are half a model apart, 10, from 1 + 4 = 5 on, and the last line moves in to 36 to stay
  // inside. Rivals reach twice the radius to each side: centre 24 has 16 to 32, which is 17. Near
  // the edge they are cut short, so centre 14 begins at 9 instead of 6.
  EXPECT_EQ(LinesOf(layout.x),
            (Lines{{5, 14, 9, 14}, {15, 24, 16, 17}, {25, 34, 26, 17}, {35, 44, 36, 14}, {36, 45, 37, 13}}));
  // Without a radius every row holds rivals. The last window starts at 50 - 21 = 29, closer than a
  // full step.
  EXPECT_EQ(LinesOf(layout.y), (Lines{{0, 10, 0, 50}, {10, 20, 0, 50}, {20, 30, 0, 50}, {29, 39, 0, 50}}));
}

TEST(AnalysisLayoutTest, LargeModelIsReducedUnlessFullSizeIsAskedFor) {
  AutoModelRequest request{.size = {64, 48}, .radiusX = 10};
  const AnalysisLayout layout = PlanAnalysis(request, {220, 160}, {9, 5}).value();
  EXPECT_EQ(layout.reduction, 1.5);
  EXPECT_EQ(layout.Area(), (PixelRect{10, 5, 200, 150}));
  EXPECT_EQ(layout.ReducedSize(), (PixelSize{136, 100}));
  EXPECT_EQ(layout.x.GridStep(), 21);
  EXPECT_EQ(layout.y.GridStep(), 16);

  // Scaled back by 1.5 and moved by the area's origin: 43 * 1.5 + 10 = 74.5 and 17 * 1.5 + 5 =
  // 30.5, both cut off. The search window spans 2 * 10 + 1 = 21 columns, and zeros stand for the
  // axis without a radius.
  EXPECT_EQ(layout.PlaceOf({43, 17}).area, (PixelRect{74, 30, 64, 48}));
  EXPECT_EQ(layout.PlaceOf({43, 17}).searchWindow, (PixelRect{95, 0, 21, 0}));
  // 6 * 1.5 + 10 = 19 would leave less than the radius of 10 free on the left, so the place moves
  // to 20. In the next case 142 is pulled back to 210 - 10 - 64 = 136.
  EXPECT_EQ(layout.PlaceOf({6, 0}).area, (PixelRect{20, 5, 64, 48}));
  EXPECT_EQ(layout.PlaceOf({88, 68}).area, (PixelRect{136, 107, 64, 48}));

  request.mode = PickMode(K_PICK_FULL_SIZE + K_PICK_TRACE + K_PICK_SEVERAL + 2);
  EXPECT_FALSE(PlanAnalysis(request, {220, 160}, {}).value().IsReduced());
  EXPECT_FALSE(PlanAnalysis({.size = {64, 30}}, {220, 160}, {}).value().IsReduced());
}

using AnalysisImagesTest = ApiTest;

TEST_F(AnalysisImagesTest, ReducedImagesAreWrittenToTheirLastColumn) {
  const HostImage flat = ToImage(Picture(200, 150, 90));
  const AnalysisLayout layout = PlanAnalysis({.size = {64, 48}}, {200, 150}, {}).value();
  const AnalysisImages images = PrepareAnalysisImages(flat, layout).value();
  // 200 / 1.5 is only 133.3, yet the images are 136 wide. Comparing whole pictures includes the
  // extra columns, which must continue the flat grey and show no detail.
  EXPECT_EQ(ToPicture(images.sharp.Id()), Picture(136, 100, 90));
  EXPECT_EQ(ToPicture(images.smoothed.Id()), Picture(136, 100, 90));
  EXPECT_EQ(ToPicture(images.detail.Id()), Picture(136, 100, 0));
}

TEST(UniquenessTest, LeadCountsForLessAwayFromTheWindow) {
  // The lead of 90 - 50 = 40 shrinks to a quarter, because the best match lies several pixels from
  // the window.
  EXPECT_DOUBLE_EQ((Uniqueness{{50, 40}, {56.9, 32.2, 90}, {0, 0, 50}}.WeightedScore()), 10);
  // The limit of 10 applies to whole pixels: 60.9 counts as 60, which is 10 away, but 29.9 counts
  // as 29, which is 11 away.
  EXPECT_TRUE((Uniqueness{{50, 40}, {60.9, 30, 90}, {}}.BestIsNearby()));
  EXPECT_FALSE((Uniqueness{{50, 40}, {50, 29.9, 90}, {}}.BestIsNearby()));
}

TEST(CandidatesTest, NeighboursCompeteAndTheBestComeFirst) {
  std::vector<AutoModelCandidate> candidates;
  for (const AutoModelCandidate& candidate : {AutoModelCandidate{0, {0, 0}},
                                              {5, {10, 0}},
                                              {8, {20, 0}},
                                              {7, {23, 0}},  // loses to the one before
                                              {8, {30, 0}},
                                              {9, {10, 10}},
                                              {3, {20, 10}},
                                              {4, {0, 13}}}) {  // loses to the one at (10, 10), a whole step away
    RecordCandidate(candidates, candidate, {10, 10});
  }
  RecordCandidate(candidates, {6, {20, 13}}, {10, 10});  // replaces the one at (20, 10)

  std::vector<PixelPoint> ranked;
  for (size_t rank = 0; rank < candidates.size(); ++rank) {
    // Picks the best of what is left and moves it to the front of a shrinking span, so the full
    // ranking takes one call for each rank. The two scores of 8 keep the order in which they were
    // recorded.
    MoveBestCandidateFirst(std::span(candidates).subspan(rank));
    ranked.push_back(candidates[rank].corner);
  }
  EXPECT_EQ(ranked, (std::vector<PixelPoint>{{10, 10}, {20, 0}, {30, 0}, {20, 13}, {10, 0}, {0, 0}}));
}

}  // namespace
}  // namespace kov::pat
