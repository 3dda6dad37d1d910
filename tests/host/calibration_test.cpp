/*
 * Checks how a 3 x 3 pixel-to-world matrix travels from an image to its children and on to a
 * result object, and how points are converted with it. The expected world coordinates include each
 * child's offset, so a lost or doubled offset changes the numbers.
 */
#include <cmath>

#include "host_test.h"

namespace kov::test {
namespace {

using Calibrations = HostTest;

HostImage CalibratedImage(const std::array<double, 9>& pixelToWorld) {
  HostImage image(20, 20);
  // The calibration's id is freed before the image is returned, so the tests also rely on the
  // image keeping what it was given.
  const KovId calibration = KovCalibrationAlloc(pixelToWorld.data());
  KovImageSetCalibration(image, calibration);
  KovCalibrationFree(calibration);
  return image;
}

TEST_F(Calibrations, AResultKeepsACopyThatIncludesTheChildsOffset) {
  int object = 0;
  int replacement = 0;
  const KovId result = HostRegisterObject(ObjectType::kResult, &object);
  EXPECT_EQ(HostCalibrationLink(K_NULL, CalibrationItem::kIsCalibrated), 1);
  EXPECT_EQ(HostCalibrationLink(result, CalibrationItem::kIsCalibrated), 0);

  // The image and both children are temporaries that end with this statement, so the result needs
  // its own copy. The offsets add up to (5, 2): pixel (1, 1) is (6, 3) in the image, which gives 2
  // * 6 + 100 = 112 and -3 * 3 + 50 = 41.
  HostCalibrationLink(result, CalibratedImage({2, 0, 100, 0, -3, 50, 0, 0, 1}).Child({4, 1, 9, 9}).Child({1, 1, 2, 2}));
  HostRebindId(result, &replacement);
  EXPECT_EQ(HostCalibrationLink(result, CalibrationItem::kIsCalibrated), 1);
  const RealPoint world = HostCalTransformPoint(result, {1, 1});
  EXPECT_EQ(world.x, 112);
  EXPECT_EQ(world.y, 41);

  HostCalibrationLink(result, HostImage(1, 1));
  EXPECT_EQ(HostCalibrationLink(result, CalibrationItem::kCalibration), K_NULL);
  HostFreeId(result);
}

TEST_F(Calibrations, PerspectiveConvertsBothWaysAndMarksTheHorizon) {
  const HostImage child = CalibratedImage({1, 2, 3, -2, 1, 5, 0.25, 0, 1}).Child({2, 3, 5, 5});
  ASSERT_TRUE(HostCalInquire(child));
  // With the child's offset (2, 3), the first point is pixel (4, 4): (15, 1) divided by 0.25 * 4 +
  // 1 = 2. The second has x = -4, where the divisor is 0.
  double xs[] = {2, -6};
  double ys[] = {1, 0};
  HostCalTransformFn(child, CalDirection::kToWorld, 2, xs, ys, xs, ys);
  EXPECT_DOUBLE_EQ(xs[0], 7.5);
  EXPECT_DOUBLE_EQ(ys[0], 0.5);
  EXPECT_EQ(xs[1], kUnconvertible);
  HostCalTransformFn(child, CalDirection::kToPixel, 1, xs, ys, xs, ys);
  EXPECT_NEAR(xs[0], 2, 1e-12);
  EXPECT_NEAR(ys[0], 1, 1e-12);
}

TEST_F(Calibrations, AMatrixWithoutAnInverseIsRefused) {
  const double singular[] = {1, 2, 0, 2, 4, 0, 0, 0, 1};
  // NaN is unequal to 0, so comparing the determinant with 0 would not catch this matrix.
  const double undefined[] = {1, 0, NAN, 0, 1, 0, 0, 0, 1};
  for (const double* matrix : {singular, undefined, static_cast<const double*>(nullptr)}) {
    EXPECT_EQ(KovCalibrationAlloc(matrix), K_NULL);
    EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER);
  }
}

}  // namespace
}  // namespace kov::test
