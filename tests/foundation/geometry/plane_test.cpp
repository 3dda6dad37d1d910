/*
 * Checks planar geometry helpers against results worked out by hand. Inputs are mostly small whole
 * numbers, so results are compared for exact equality, and a length tolerance appears only where a
 * point is turned. The tests share no state.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "foundation/geometry/affine2d.h"
#include "foundation/geometry/angles.h"
#include "foundation/geometry/box4.h"
#include "foundation/geometry/plane_transform.h"
#include "foundation/geometry/rotated_rect.h"
#include "foundation/linalg/matrix_checks.h"

namespace kov::pat {
namespace {

using namespace kov::test;

TEST(Angles, AreBroughtIntoOneTurn) {
  const struct {
    double angle, wrapped, normalized;
  } cases[] = {
      {180, 180, 180}, {-180, -180, 180},   {540, 180, 180},     {-540, -180, 180}, {190, -170, 190},
      {720, 0, 0},     {-0.5, -0.5, 359.5}, {-1e-15, -1e-15, 0}, {1e19, -80, 280},
  };
  // Wrapping keeps the sign of a half turn, so 540 gives 180 but -540 gives -180. Normalising must
  // stay below 360: -1e-15 + 360 rounds to 360 and has to come out as 0.
  for (const auto& [angle, wrapped, normalized] : cases) {
    EXPECT_EQ(WrapAngle180(angle), wrapped);
    EXPECT_EQ(NormalizeAngle360(angle), normalized);
  }
  EXPECT_EQ(WrapAngle180(kInfinity), kInfinity);
  EXPECT_EQ(AddRects({1, 2, 3, 4, 170}, {1, 1, 1, 1, 20}), (RotatedRect{2, 3, 4, 5, -170}));
}

TEST(Point2D, TurnsFromXTowardsY) {
  Point2D point = Point2D{2, 1}.RotatedDegrees(90);
  EXPECT_LT(VectorBetween(point, {-1, 2}).Length(), 1e-15);
  // RotateBack takes radians, unlike RotatedDegrees. Half a turn takes (-1, 2) to (1, -2), so
  // adding (-1, 2) leaves nothing.
  point.RotateBack(std::numbers::pi);
  EXPECT_LT(AddPoints(point, {-1, 2}).Length(), 1e-15);
}

TEST(RotatedRect, HasExactCornersAtARightAngle) {
  const std::array<Point2D, 4> corners{{{3, 5}, {3, 1}, {1, 1}, {1, 5}}};
  // Exact equality needs an exact cosine at 90 degrees, where the cosine of a rounded pi/2 is
  // about 6e-17.
  EXPECT_EQ((RotatedRect{1, 5, 4, 2, 90}.Corners(RectReference::kOriginCorner)), corners);
  EXPECT_EQ((RotatedRect{2, 3, 4, 2, -270}.Corners(RectReference::kCentre)), corners);
}

TEST(Affine2D, ComposesInvertsAndConverts) {
  const Affine2D general{1, 2, 3, 4, 5, 6};
  const Affine2D rigid{0, -1, 1, 0, 1, 2};
  const Point2D point{7, -3};
  Affine2D left = general;
  Affine2D right = general;
  left.ComposeLeft(rigid);
  right.ComposeRight(rigid);
  // ComposeLeft applies the argument last: (7, -3) goes to (6, 15) and then (-14, 8). ComposeRight
  // applies it first, giving (4, 9) and then (27, 54).
  EXPECT_EQ(left.Apply(point), rigid.Apply(general.Apply(point)));
  EXPECT_EQ(right.Apply(point), general.Apply(rigid.Apply(point)));

  Affine2D inverse = rigid;
  inverse.InvertRigid();
  EXPECT_EQ(Affine2D::Compose(rigid, inverse), Affine2D());

  std::array<float, 6> floats;
  general.ToFloatMatrix(floats);
  EXPECT_EQ(floats, (std::array<float, 6>{1, 2, 5, 3, 4, 6}));
  EXPECT_EQ(Affine2D::FromFloatMatrix(floats), general);
}

TEST(Box4, EdgesBelongToTheBox) {
  const Box4 box{0, 0, 4, 2};
  Box4 common;
  EXPECT_TRUE(IntersectBoxes(common, box, {4, 1, 9, 9}));
  EXPECT_FALSE(IntersectBoxes(common, box, {0, 2.5, 9, 9}));
  // The failed intersection has left the earlier result in place.
  EXPECT_EQ(common, (Box4{4, 1, 4, 2}));
  EXPECT_EQ(BoxWidth(common), 0);
  EXPECT_EQ(BoxHeight(common), 1);
  EXPECT_TRUE(BoxInside(common, box));
  EXPECT_FALSE(BoxInside(box, common));
  // The map is x - y + 10 and x + y, which sends the corners to (10, 0), (14, 4), (12, 6) and (8,
  // 2).
  EXPECT_EQ(RectBoundsUnderTransform(box, {1, -1, 1, 1, 10, 0}), (Box4{8, 0, 14, 6}));
}

TEST(PlaneTransform, BuildsAndChainsEveryKind) {
  using enum PlaneTransformKind;
  const Matrix held{{2, 1, 4}, {0, 3, 5}, {0, 0, 1}};
  const std::pair<PlaneTransformKind, Matrix> cases[] = {
      {kIdentity, Matrix::Identity(3)},
      {kRotation, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      {kScale, {{90, 0, 0}, {0, 7, 0}, {0, 0, 1}}},
      {kShearX, {{1, -90, 0}, {0, 1, 0}, {0, 0, 1}}},
      {kShearY, {{1, 0, 0}, {-90, 1, 0}, {0, 0, 1}}},
      {kTranslation, {{1, 0, 90}, {0, 1, 7}, {0, 0, 1}}},
      {static_cast<PlaneTransformKind>(-1), held},
  };
  for (const auto& [kind, expected] : cases) {
    Matrix replaced = held;
    Matrix chained = held;
    // The bottom row must be rewritten to 0 0 1 even for the unknown kind, which otherwise keeps
    // the matrix it finds.
    replaced[2][0] = 8;
    MakePlaneTransform(replaced, kind, Composition::kReplace, 90, 7);
    MakePlaneTransform(chained, kind, Composition::kChain, 90, 7);
    EXPECT_EQ(replaced, expected);
    // The new transform is the right-hand factor, so it acts first. For the unknown kind the held
    // matrix is its own factor and gets squared.
    EXPECT_EQ(chained, Times(held, expected));
  }
  Matrix empty;
  MakePlaneTransform(empty, kScale, Composition::kChain, 2, 3);
  EXPECT_EQ(empty, (Matrix{{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}));
}

}  // namespace
}  // namespace kov::pat
