/*
 * Checks what is worked out for an angle search before any image is searched: the list of coarse
 * angles, the turned child models, the lowered acceptances, and the step and accuracy derived from
 * the pattern. The fixture changes settings through the public calls, preprocesses, and then reads
 * the results straight from the model's parameter block. Expected scores come from real searches
 * for an upright model in a turned scene.
 */
#include <cmath>
#include <vector>

#include "engine/angle/angle_steps.h"
#include "engine/objects/pat_object.h"
#include "support/angle_fixture.h"

namespace kov::test {
namespace {

using Angles = std::vector<double>;

Angles StepsOf(const AngleRange& range, double step) {
  return pat::CoarseAngles(
      {.nominalAngle = range.start, .deltaNeg = range.below, .deltaPos = range.above, .angleStep = step});
}

TEST(AngleSteps, GoOutwardsFromTheStartAndCoverTheRange) {
  EXPECT_EQ(StepsOf({30, 0, 0.001}, 0.1), (Angles{30}));
  // From 10 the steps alternate, minus side first: 5, 15, 0. The upper side ends at 15, so the
  // rest go down to 10 - 20 = -10.
  EXPECT_EQ(StepsOf({10, 20, 5}, 5), (Angles{10, 5, 15, 0, -5, -10}));
  // The last step may overshoot so that the end is covered: 10 falls short of 10.1, so 15 is
  // added. In the next case the excess of 0.0004 is too small to earn another step.
  EXPECT_EQ(StepsOf({0, 0, 10.1}, 5), (Angles{0, 5, 10, 15}));
  EXPECT_EQ(StepsOf({0, 10.0004, 0}, 5), (Angles{0, -5, -10}));
  // -180 and 180 are the same direction, so only one of them is listed.
  EXPECT_EQ(StepsOf({0, 180, 180}, 60), (Angles{0, -60, 60, -120, 120, -180}));
}

TEST(AngleSteps, ProbesWrapRoundAndSnapToUpright) {
  EXPECT_NEAR(pat::ProbeAngle(pat::ProbeSide::kMinus, 1, 3), 358, 1e-9);
  EXPECT_NEAR(pat::ProbeAngle(pat::ProbeSide::kPlus, 359, 3), 2, 1e-9);
  EXPECT_EQ(pat::ProbeAngle(pat::ProbeSide::kMinus, 0.5, 0.5005), 0);
}

class AnglePreparationTest : public ApiTest {
 protected:
  void Preprocess() const {
    KpatPreprocModel(K_NULL, model_, K_DEFAULT);
    ASSERT_TRUE(CallSucceeded());
  }

  Angles ChildAngles() const {
    Angles angles;
    for (const pat::AngleListNode& node : block_.childModels.nodes) angles.push_back(node.angle);
    return angles;
  }

  // What the upright model scores where the workpiece is turned. Nothing but the search is shared with the preparation.
  static double ScoreWhenTurned(double angle) {
    const Model model = Teach(kWorkpiece);
    KpatSetAcceptance(model, 1);
    KpatSetAccuracy(model, K_ACCURACY_FINE);
    // The acceptance of 1 lets even a poor match be returned, and the window admits only centres
    // from 98 to 102, round the true place at 100. Without both, a large angle could give no
    // occurrence, or one from elsewhere.
    KpatSetPosition(model, 98, 98, 5, 5);
    return Find(ToImage(SceneWith(kWorkpiece, {{100, 100, angle}})), model).at(0).score;
  }

  static constexpr Workpiece kWorkpiece{65, 65};
  const Model model_ = Teach(kWorkpiece);
  // Refers into the object behind model_, so it must be declared after it. It shows the state left
  // by the latest call without being fetched again.
  const pat::ParameterBlock& block_ = pat::PatObjectOf(model_).parameters;
};

TEST_F(AnglePreparationTest, BuildsAChildForEachStepOnlyWhileTheSwitchIsOn) {
  KpatSetAngle(model_, K_ANGLE_RANGE_ABOVE, 10);
  Preprocess();
  EXPECT_EQ(ChildAngles(), Angles{});

  SetAngleRange(model_, {10, 10, 5});
  Preprocess();
  EXPECT_EQ(ChildAngles(), (Angles{10, 5, 15, 0}));
  EXPECT_EQ(block_.childModels.stale, 0);
  EXPECT_EQ(Ask(model_, K_INQUIRE_PREPROCESSED), 1);
  EXPECT_EQ(Ask(block_.childModels.nodes.at(1).child.Id(), K_INQUIRE_PREPROCESSED), 1);

  SetAngleRange(model_, {40, 0, 0});
  Preprocess();
  EXPECT_EQ(ChildAngles(), Angles{40});
}

TEST_F(AnglePreparationTest, LowersTheAcceptanceByWhatAStepCosts) {
  SetPreciseAngleSearch(model_, {0, 9, 9});
  KpatSetAngle(model_, K_ANGLE_STEP, 9);
  KpatSetAcceptance(model_, 50);
  Preprocess();
  // The user's 50 is taken as a share of what a misaligned model can still score. If the pattern
  // scored 80 at 9 degrees, the coarse acceptance would be about 40. The fine one follows the
  // score at 3 degrees, a third of the step.
  EXPECT_NEAR(block_.coarseAcceptance, ScoreWhenTurned(9) / 2, 2);
  EXPECT_NEAR(block_.fineAcceptance, ScoreWhenTurned(3) / 2, 1);
}

TEST_F(AnglePreparationTest, DerivesStepAndAccuracyFromThePattern) {
  SetPreciseAngleSearch(model_);
  KpatSetAngle(model_, K_ANGLE_STEP, K_STEP_FROM_PATTERN);
  KpatSetAngle(model_, K_ANGLE_STEP_FRACTION, 0.7);
  KpatSetAngle(model_, K_ANGLE_ACCURACY, K_OFF);
  KpatSetAngle(model_, K_ANGLE_ACCURACY_SCORE, 97);
  Preprocess();

  // Somewhere on the circle the pattern scores 0, so the step is the first whole degree that scores below 70.
  const double step = Ask(model_, K_INQUIRE_ANGLE_STEP_USED);
  const double accuracy = Ask(model_, K_INQUIRE_ANGLE_ACCURACY_USED);
  EXPECT_GT(ScoreWhenTurned(step - 2), 70);
  EXPECT_LT(ScoreWhenTurned(step + 1), 70);
  EXPECT_NEAR(ScoreWhenTurned(accuracy), 97, 1);
  EXPECT_EQ(ChildAngles().at(1), -step);

  const Pose pose{150.3, 120.8, 217.4};
  EXPECT_TRUE(AreAtPoses(Find(ToImage(SceneWith(kWorkpiece, {pose})), model_), {pose}, {.degrees = accuracy}));
}

// A model file can hold what KpatSetAngle would refuse.
TEST_F(AnglePreparationTest, UnsoundSettingsAreRefusedWhereverTheyCameFrom) {
  using Block = pat::ParameterBlock;
  const std::vector<std::pair<double Block::*, double>> cases = {
      {&Block::nominalAngle, NAN},      {&Block::nominalAngle, INFINITY}, {&Block::deltaNeg, 360},
      {&Block::deltaPos, -1},           {&Block::deltaPos, NAN},          {&Block::angleStep, 0},
      {&Block::angleStep, 1e-9},        {&Block::angleStep, 444.5},       {&Block::autoAngleStep, 0},
      {&Block::angleAccuracy, -1},      {&Block::angleAccuracy, NAN},     {&Block::stepFraction, 2},
      {&Block::accuracyScoreLimit, NAN}};
  const HostImage scene = ToImage(SceneWith(kWorkpiece, {{100, 100}}));
  const Result result = NewResult();
  for (const auto& [field, value] : cases) {
    SCOPED_TRACE(value);
    const Model model = Teach(kWorkpiece);
    SetAngleRange(model, {0, 5, 0});
    KpatSetAngle(model, K_ANGLE_STEP, K_STEP_FROM_PATTERN);
    KpatFindModel(scene, model, result);
    // The result must hold an occurrence first, or the count of 0 after the refused search would
    // prove nothing.
    ASSERT_EQ(KpatGetNumber(result, nullptr), 1);

    // Written past the setter, into a model that has just worked. Each case teaches a new model,
    // so no bad value carries over to the next.
    pat::PatObjectOf(model).parameters.*field = value;
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    EXPECT_TRUE(CallWasRefused("Invalid parameter specified."));
    KpatFindModel(scene, model, result);
    EXPECT_TRUE(CallWasRefused("Invalid parameter specified."));
    EXPECT_EQ(KpatGetNumber(result, nullptr), 0);
  }
}

}  // namespace
}  // namespace kov::test
