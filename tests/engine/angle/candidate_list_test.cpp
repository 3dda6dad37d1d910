/*
 * Feeds hand-made occurrences into the list that gathers candidates of an angle search, and checks
 * which of them survive. The helpers insert under one fixed set of merge rules and read the list
 * back as bare scores, so an expectation shows both the survivors and their order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/angle_candidate_list.h"

namespace kov::pat {
namespace {

using Scores = std::vector<double>;

class AngleCandidateListTest : public ::testing::Test {
 protected:
  bool Insert(double x, double y, double score, double angle = 0) {
    return InsertAngleCandidate(list_, {.x = x, .y = y, .score = score, .angle = angle}, kRules);
  }

  Scores Listed() const {
    Scores scores;
    for (const AngleCandidateNode& node : list_.nodes) scores.push_back(node.score);
    return scores;
  }

  static constexpr MergeRules kRules = {.tolerance = {30, 10}, .certainty = 80};
  AngleCandidateList list_;
};

TEST_F(AngleCandidateListTest, NearnessIsMeasuredAlongTheNewPatternsAxes) {
  struct Case {
    double x, y, angle;
    bool isNear;
  };
  // The limits are exclusive and turn with the new pattern. At 45 degrees (20, -20) lies 28.3
  // along the long axis, so it is near, while (20, 20) lies 28.3 across it, beyond 10. Scores are
  // equal, so a near newcomer is turned away.
  for (const Case& given : {Case{29, 9, 0, true}, Case{30, 0, 0, false}, Case{0, 10, 0, false}, Case{9, 29, 90, true},
                            Case{10, 0, 90, false}, Case{20, -20, 45, true}, Case{20, 20, 45, false}}) {
    list_.Clear();
    Insert(0, 0, 70);
    EXPECT_EQ(Insert(given.x, given.y, 70, given.angle), !given.isNear) << given.x << ", " << given.y;
  }
}

TEST_F(AngleCandidateListTest, BetterOccurrenceDisplacesAllWeakerOnesNearIt) {
  Insert(0, 0, 70);
  Insert(40, 0, 60);
  Insert(200, 0, 75);
  EXPECT_TRUE(Insert(20, 0, 85, 5));
  EXPECT_EQ(Listed(), (Scores{85, 75}));
  EXPECT_EQ(list_.nodes[0].angle, 5);
  EXPECT_EQ(list_.reachedCount, 1);

  Insert(21, 0, 95);
  EXPECT_EQ(list_.reachedCount, 1) << "the same occurrence is certain only once";
}

TEST_F(AngleCandidateListTest, FullListKeepsTheBestInTheirOrderOfArrival) {
  list_.capacity = 3;
  Insert(0, 0, 70);
  Insert(100, 0, 80);
  Insert(200, 0, 70);
  EXPECT_FALSE(Insert(300, 0, 70));
  EXPECT_TRUE(Insert(400, 0, 90));
  EXPECT_EQ(Listed(), (Scores{90, 80, 70}));
  EXPECT_EQ(list_.nodes.back().x, 0);
  // These are the 80 and the 90: a score equal to the certainty counts as reaching it.
  EXPECT_EQ(list_.reachedCount, 2);
}

TEST_F(AngleCandidateListTest, OnlyAnOccurrenceThatStaysRemovesItsDuplicates) {
  // Once sorted, the 90 at 0 removes the 80 at 25. The 70 at 50 was within 30 of that one only, so
  // it stays.
  list_.nodes = {{.x = 25, .score = 80}, {.x = 50, .score = 70}, {.x = 0, .score = 90}};
  list_.SortByScore();
  list_.RemoveNearDuplicates(kRules.tolerance);
  EXPECT_EQ(Listed(), (Scores{90, 70}));
}

TEST_F(AngleCandidateListTest, EachNodeWithAPositionIsTakenOnce) {
  list_.nodes = {{.x = K_DEFAULT}, {.x = 1}};
  EXPECT_EQ(list_.NextUntaken(), &list_.nodes[1]);
  EXPECT_EQ(list_.NextUntaken(), nullptr);
  list_.ResetTaken();
  EXPECT_EQ(list_.NextUntaken(), &list_.nodes[1]);
}

}  // namespace
}  // namespace kov::pat
