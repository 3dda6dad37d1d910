// What every kind of model promises for a precise angle: a tenth of a degree and a quarter of a pixel.

#include <optional>
#include <string>
#include <tuple>

#include "support/angle_fixture.h"

namespace kov::test {
namespace {

// One scene to search. The defaults describe a 128 by 128 workpiece in a 400 by 320 scene, so a
// case names just what differs.
struct AccuracyCase {
  const char* name;
  std::vector<Pose> poses;  // of the workpiece's centre
  Workpiece workpiece = {128, 128};
  std::optional<RealPoint> reference = std::nullopt;
  AngleRange range = {};
  PixelSize scene = {400, 320};
};

// NarrowRange covers 140 - 10 = 130 to 140 + 7 = 147 degrees, which holds its pose at 136.2.
const AccuracyCase kCases[] = {
    {"Upright", {{200.3, 160.6, 0}}},
    {"FirstQuadrant", {{180.25, 150.5, 37.3}}},
    {"RightAngle", {{210.7, 170.1, 90}}},
    {"SecondQuadrant", {{220.6, 140.9, 122.45}}},
    {"ThirdQuadrant", {{190.1, 175.35, 201.7}}},
    {"FourthQuadrant", {{205.85, 155.2, 313.15}}},
    {"JustShortOfATurn", {{199.4, 161.8, 359.8}}},
    {.name = "NonSquare", .poses = {{200.45, 158.3, 64.6}}, .workpiece = {151, 90, 2}},
    {.name = "OffCentreReference", .poses = {{195.2, 163.7, 248.9}}, .reference = RealPoint{20.5, 101}},
    {.name = "NarrowRange", .poses = {{202.9, 157.4, 136.2}}, .range = {140, 10, 7}},
    {.name = "SeveralOccurrences",
     .poses = {{110.3, 105.8, 12.4}, {330.6, 120.2, 163.9}, {215.5, 305.1, 287.25}},
     .scene = {450, 420}},
};

// GoogleTest calls this to describe a parameter, which would otherwise be printed as raw bytes.
void PrintTo(const AccuracyCase& given, std::ostream* out) { *out << given.name; }

using ModelTypeAndCase = std::tuple<int64_t, AccuracyCase>;

class AngleAccuracyTest : public ApiTest, public ::testing::WithParamInterface<ModelTypeAndCase> {};

TEST_P(AngleAccuracyTest, FindsThePose) {
  const auto& [modelType, given] = GetParam();
  const bool isOverscan = modelType == K_MODEL_OVERSCAN;
  const Model model = isOverscan ? TeachOnCarrier(given.workpiece) : Teach(given.workpiece);
  // The overscan model is taught on a carrier, so the scene has to show that carrier too.
  const Workpiece placed = isOverscan ? CarrierOf(given.workpiece) : given.workpiece;
  SetPreciseAngleSearch(model, given.range);
  KpatSetNumber(model, std::ssize(given.poses));
  std::vector<Pose> expected = given.poses;
  if (const auto& reference = given.reference) {
    KpatSetCenter(model, reference->x, reference->y);
    // The find reports the reference point, not the centre, so the expected poses move to where
    // that point lies in the scene.
    for (Pose& pose : expected) pose = PoseOfPoint(given.workpiece, pose, reference->x, reference->y);
  }
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  ASSERT_TRUE(CallSucceeded());

  EXPECT_TRUE(AreAtPoses(Find(ToImage(SceneWith(placed, given.poses, given.scene)), model), expected));
}

auto CasesFor(int64_t modelType) {
  return ::testing::Combine(::testing::Values(modelType), ::testing::ValuesIn(kCases));
}
// The case alone gives the name, so names in kCases must differ; GoogleTest also wants them free
// of spaces and punctuation. The prefixes Classic and Overscan tell the two model types apart.
std::string NameOf(const ::testing::TestParamInfo<ModelTypeAndCase>& info) { return std::get<1>(info.param).name; }

INSTANTIATE_TEST_SUITE_P(Classic, AngleAccuracyTest, CasesFor(K_MODEL_CLASSIC), NameOf);
INSTANTIATE_TEST_SUITE_P(Overscan, AngleAccuracyTest, CasesFor(K_MODEL_OVERSCAN), NameOf);

}  // namespace
}  // namespace kov::test
