// What a find needs of memory besides its target, as the host counts the bytes of its blocks.

#include "support/api_fixture.h"

namespace kov::test {
namespace {

struct FindCase {
  PixelSize target;
  int64_t workers = 1;
};

class FindMemoryTest : public ApiTest, public ::testing::WithParamInterface<FindCase> {};

// The first find into a new result counts the scratch memory that the result keeps for the next.
TEST_P(FindMemoryTest, IsAtMostThreeQuartersOfTheTarget) {
  constexpr double kMostPerTargetByte = 0.75;
  constexpr Workpiece kPart{128, 128};
  const auto [size, workerCount] = GetParam();
  const WorkerCountScope workers(workerCount);
  const Pose pose{size.width * 0.3 + 0.25, size.height * 0.6 - 0.4};
  const HostImage target = ToImage(SceneWith(kPart, {pose}, size));
  const Model model = Teach(kPart);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  const Result result = NewResult();

  const int64_t before = HostLiveBlockBytes();
  HostTakePeakBlockBytes();
  KpatFindModel(target, model, result);
  const int64_t needed = HostTakePeakBlockBytes() - before;

  EXPECT_TRUE(AreAt(OccurrencesOf(result), {pose}, 0.25));
  EXPECT_GT(needed, 0);
  EXPECT_LE(static_cast<double>(needed), kMostPerTargetByte * static_cast<double>(size.width * size.height))
      << needed << " bytes for a target of " << size.width << " x " << size.height;
}

INSTANTIATE_TEST_SUITE_P(, FindMemoryTest,
                         ::testing::Values(FindCase{{640, 480}}, FindCase{{2048, 2048}}, FindCase{{2048, 2048}, 8},
                                           FindCase{{3001, 997}, 8}));

}  // namespace
}  // namespace kov::test
