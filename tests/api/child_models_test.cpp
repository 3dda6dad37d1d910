/*
 * Checks how settings made on a parent model reach the rotated child models it keeps for its
 * angles, and when that list of children counts as stale. A test plants children at chosen angles,
 * changes the parent through the public calls or the engine's own propagation functions, and reads
 * the children back by inquiry. The children must be in the list before the change, since it is
 * the change that is passed on.
 */
#include "engine/objects/child_models.h"

#include "support/api_fixture.h"

namespace kov::test {
namespace {

class ChildModelsTest : public ApiTest {
 protected:
  void AddChildren(std::initializer_list<double> angles) {
    for (const double angle : angles) children_.Append(pat::AllocChildModel(parent_, angle), angle);
    // Cleared last, so that a stale mark seen later comes from the change under test.
    children_.stale = 0;
  }

  KovId Child(size_t index) const { return children_.nodes.at(index).child.Id(); }

  static std::pair<double, double> ReferenceOf(KovId model) {
    return {Ask(model, K_INQUIRE_REFERENCE_X), Ask(model, K_INQUIRE_REFERENCE_Y)};
  }

  // The two references below lead into this model's object, so it has to be declared, and thus
  // built, before them.
  const Model model_ = Teach(Workpiece{11, 11});
  pat::PatObject& parent_ = pat::PatObjectOf(model_);
  pat::AngleList& children_ = parent_.parameters.childModels;
};

TEST_F(ChildModelsTest, SettingsReachEveryChild) {
  KpatSetAngle(model_, K_ANGLE_SWITCH, K_ON);
  AddChildren({10, -10});
  KpatSetPosition(model_, 1, 2, 3, 4);
  KpatSetAccuracy(model_, 3);
  KpatSetSpeed(model_, 1);
  KpatSetNumber(model_, 9);
  KpatSetCertainty(model_, 66);
  KpatSetSearchParameter(model_, K_PARAM_MARGIN_X, 40);
  for (const int64_t question : {K_INQUIRE_WINDOW_HEIGHT, K_INQUIRE_ACCURACY, K_INQUIRE_SPEED, K_INQUIRE_NUMBER,
                                 K_INQUIRE_CERTAINTY, K_PARAM_MARGIN_X}) {
    EXPECT_EQ(Ask(Child(0), question), Ask(model_, question)) << question;
    EXPECT_EQ(Ask(Child(1), question), Ask(model_, question)) << question;
  }
  // The angle switch is the exception: it is on in the parent and stays off in a child.
  EXPECT_EQ(Ask(Child(1), K_ANGLE_SWITCH), K_OFF);
}

TEST_F(ChildModelsTest, AcceptancesAreScaledButNotBelowTen) {
  AddChildren({10});
  // An acceptance of 32 at 25 percent is 8, which is raised to 10; at 50 percent it is 16. The
  // unscaled call brings back 32.
  parent_.parameters.coarseFactor = 25;
  parent_.parameters.fineFactor = 50;
  KpatSetAcceptance(model_, 32);
  pat::ApplyScaledAcceptance1ToChildren(parent_);
  EXPECT_EQ(Ask(Child(0), K_INQUIRE_ACCEPTANCE), 10);
  pat::ApplyScaledAcceptance2ToChildren(parent_);
  EXPECT_EQ(Ask(Child(0), K_INQUIRE_ACCEPTANCE), 16);
  pat::ApplyAcceptanceToChildren(parent_);
  EXPECT_EQ(Ask(Child(0), K_INQUIRE_ACCEPTANCE), 32);
}

TEST_F(ChildModelsTest, ChildReportsTheParentsReferencePointEvenOutsideItsPixels) {
  KpatSetCenter(model_, 25, 5);
  AddChildren({90});
  // The 11 by 11 model turns about its centre (5, 5). The point (25, 5) lies 20 to the right of
  // it, and after 90 degrees 20 above it, at (5, -15).
  EXPECT_EQ(ReferenceOf(Child(0)), std::pair(5.0, -15.0));
  KpatSetCenter(model_, K_KEEP, 8);
  EXPECT_EQ(ReferenceOf(Child(0)), std::pair(8.0, -15.0));
  KpatSetCenter(model_, K_DEFAULT, K_DEFAULT);
  EXPECT_EQ(ReferenceOf(Child(0)), std::pair(5.0, 5.0));
}

TEST_F(ChildModelsTest, OnlyAChangeOfTheAnglesMakesTheChildrenStale) {
  KpatSetAngle(model_, K_ANGLE_STEP, 5);
  AddChildren({0});
  KpatSetAngle(model_, K_ANGLE_STEP, K_DEFAULT);
  KpatSetAngle(model_, K_ANGLE_ACCURACY, 1);
  EXPECT_EQ(children_.stale, 0);
  KpatSetAngle(model_, K_ANGLE_RANGE_BELOW, 1);
  EXPECT_EQ(children_.stale, 1);
}

TEST_F(ChildModelsTest, DontCareRebuildsTheChildren) {
  KpatSetAngle(model_, K_ANGLE_SWITCH, K_ON);
  AddChildren({0, 90});
  Picture mask(11, 11);
  mask.At(10, 0) = 1;
  KpatSetDontCare(model_, ToImage(mask), 0, 0, 1);

  Picture turned(11, 11);
  // Pixel (10, 0), the top right corner, comes to the top left in the child at 90 degrees.
  turned.At(0, 0) = 1;
  const HostImage copy(11, 11);
  KpatCopy(Child(1), copy, K_COPY_MASK + 1);
  EXPECT_EQ(ToPicture(copy), turned);
  EXPECT_EQ(children_.stale, 0);
  EXPECT_EQ(Ask(model_, K_ANGLE_SWITCH), K_ON);
}

TEST_F(ChildModelsTest, ChildThatCannotBeRebuiltIsDropped) {
  AddChildren({0, 90});
  {
    // The failed allocation hits the child at 0 degrees, so only the one at 90 survives and the
    // list is left stale.
    const FailingAllocationScope failure(1);
    pat::PropagateDontCare(parent_);
  }
  ASSERT_EQ(children_.nodes.size(), 1);
  EXPECT_NE(children_.FindByAngle(90), nullptr);
  EXPECT_EQ(children_.stale, 1);
  KpatSetSpeed(model_, 1);
  EXPECT_TRUE(CallSucceeded());
}

}  // namespace
}  // namespace kov::test
