/*
 * Checks that a query keeps its first answers about an image's calibration, even after the image
 * changes, until a fetch renews them.
 */
#include "config/calibration_query.h"

#include <gtest/gtest.h>

#include "foundation/resources/host_id_holder.h"

namespace kov::pat {
namespace {

TEST(CalibrationQuery, RemembersEachAnswerUntilItIsFetchedAgain) {
  constexpr double kIdentity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const HostIdHolder<KovImageFree> image(KovImageAlloc(4, 4));
  const HostIdHolder<KovCalibrationFree> calibration(KovCalibrationAlloc(kIdentity));
  CalibrationQuery askedForLink(image.Id());
  // Two queries are needed because each remembers the questions put to it. This one is asked just
  // for the state before the link is made, so its HasCalibration() below is a first question and
  // sees the new link.
  CalibrationQuery askedForState(image.Id());
  EXPECT_FALSE(askedForLink.HasCalibration() || askedForState.IsCalibrated());

  KovImageSetCalibration(image.Id(), calibration.Id());
  EXPECT_FALSE(askedForLink.HasCalibration() || askedForLink.IsCalibrated());
  EXPECT_EQ(askedForLink.FetchCalibration(), calibration.Id());
  EXPECT_TRUE(askedForLink.HasCalibration() && askedForLink.IsCalibrated());

  EXPECT_TRUE(askedForState.HasCalibration());
  EXPECT_FALSE(askedForState.IsCalibrated());
  EXPECT_TRUE(askedForState.FetchState() && askedForState.IsCalibrated());
}

}  // namespace
}  // namespace kov::pat
