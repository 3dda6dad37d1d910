#include <algorithm>
#include <array>
#include <vector>

#include "api/frame/call_record_frame.h"
#include "api/result_reading.h"
#include "engine/objects/pat_object.h"
#include "support/api_fixture.h"
#include "support/scratch_registry.h"

namespace kov::test {
namespace {

using Values = std::vector<double>;

class ResultTest : public ApiTest {
 protected:
  // Exactly the values that KpatGetResult writes.
  Values Written(int64_t type) const {
    constexpr double kUntouched = -123456;
    Values values(8, kUntouched);
    KpatGetResult(result_, type, values.data());
    std::erase(values, kUntouched);
    return values;
  }

  void FindTwoOfThree() const {
    KpatSetNumber(model_, 2);
    KpatSetCertainty(model_, 100);
    KpatSetAccuracy(model_, K_ACCURACY_FINE);
    KpatSetSpeed(model_, K_SPEED_EVERY_PIXEL);
    KpatFindModel(image_, model_, result_);
  }

  // As an angle search leaves it.
  void PlantAngleResults(std::vector<pat::AngleCandidateNode> nodes) const {
    pat::ParameterBlock& block = pat::PatObjectOf(result_).parameters;
    block.angleMode = K_ON;
    block.angleResults.nodes = std::move(nodes);
  }

  const Workpiece workpiece_{33, 33};
  // The further from a whole pixel, the lower the score.
  const HostImage image_ = ToImage(SceneWith(workpiece_, {{50, 40}, {150.2, 100}, {250.45, 180.45}}));
  const Model model_ = Teach(workpiece_);
  const Result result_ = NewResult();
};

TEST_F(ResultTest, BeforeASearchOnlyTheCountCanBeRead) {
  int64_t count = 0;
  EXPECT_EQ(KpatGetNumber(result_, &count), -1);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(Written(K_RESULT_COUNT), Values{-1});
  EXPECT_EQ(Written(K_RESULT_SCORE), Values{});
  EXPECT_TRUE(CallFailedWith(K_ERROR_OPERATION, "Low-level pattern matching error (1051)"));
}

TEST_F(ResultTest, AnEmptyResultWritesOnlyItsCount) {
  KpatFindModel(ToImage(RenderBackground(100, 100)), model_, result_);
  EXPECT_EQ(Written(K_RESULT_COUNT), Values{0});
  for (const int64_t type : {K_RESULT_X, K_RESULT_RUNNER_UP_SCORE, K_RESULT_LAST_LEVEL, K_RESULT_MODEL_SUM}) {
    EXPECT_EQ(Written(type), Values{});
    EXPECT_TRUE(CallSucceeded());
  }
}

TEST_F(ResultTest, EveryTypeReadsItsOwnValue) {
  KpatSetSearchParameter(result_, K_PARAM_KEEP_SUMS, K_ON);
  FindTwoOfThree();
  double sum = 0;
  double sumOfSquares = 0;
  for (const double pixel : Render(workpiece_).pixels) {
    sum += pixel;
    sumOfSquares += pixel * pixel;
  }

  EXPECT_TRUE(AreAt(OccurrencesOf(result_), {{50, 40}, {150.2, 100}}, 0.1));
  EXPECT_EQ(Written(K_RESULT_COUNT), Values{2});
  EXPECT_EQ(Written(K_RESULT_FIRST_LEVEL), Values{2});
  EXPECT_EQ(Written(K_RESULT_LAST_LEVEL), Values{0});
  EXPECT_EQ(Written(K_RESULT_MODEL_PIXELS), Values(2, 33 * 33));
  EXPECT_EQ(Written(K_RESULT_MODEL_SUM), Values(2, sum));
  EXPECT_EQ(Written(K_RESULT_MODEL_SUM_SQUARES), Values(2, sumOfSquares));
  EXPECT_EQ(Written(K_RESULT_TARGET_SUM).at(0), sum);
  EXPECT_EQ(Written(K_RESULT_TARGET_SUM_SQUARES).at(0), sumOfSquares);
  EXPECT_EQ(Written(K_RESULT_CROSS_SUM).at(0), sumOfSquares);
  EXPECT_NE(Written(K_RESULT_CROSS_SUM).at(1), Written(K_RESULT_TARGET_SUM_SQUARES).at(1));
  EXPECT_NEAR(Written(K_RESULT_RUNNER_UP_X).at(0), 250.45, 0.5);
  EXPECT_NEAR(Written(K_RESULT_RUNNER_UP_Y).at(0), 180.45, 0.5);
  EXPECT_GT(Written(K_RESULT_RUNNER_UP_SCORE).at(0), 80);

  const ArgumentCheckingScope unchecked(K_OFF);
  EXPECT_EQ(Written(1), Values(2, 1));
  EXPECT_EQ(Written(K_RESULT_ANGLE), Values(2, K_OFF));
  double count = 0;
  EXPECT_EQ(pat::GetResultWithCount(pat::PatObjectOf(result_), K_RESULT_COUNT, &count, pat::kUnknownCount), 2);
}

TEST_F(ResultTest, AngleResultsAreReadUpToTheFirstZero) {
  PlantAngleResults({{1, 0, 90, 10, false, {3, 4, 5, 6, 7, 8}}, {0, 2, 80, 20}, {5, 6, 0, 30}});
  EXPECT_EQ(KpatGetNumber(result_, nullptr), 3);
  EXPECT_EQ(Written(K_RESULT_X), (Values{1, 0}));
  EXPECT_EQ(Written(K_RESULT_Y), (Values{0, 2}));
  EXPECT_EQ(Written(K_RESULT_SCORE), (Values{90, 80}));
  EXPECT_EQ(Written(K_RESULT_ANGLE), (Values{10, 20}));
  double expected = 3;
  for (const int64_t type : {K_RESULT_MODEL_SUM, K_RESULT_MODEL_SUM_SQUARES, K_RESULT_MODEL_PIXELS, K_RESULT_TARGET_SUM,
                             K_RESULT_TARGET_SUM_SQUARES, K_RESULT_CROSS_SUM}) {
    EXPECT_EQ(Written(type), Values{expected++});
  }
  EXPECT_EQ(Written(K_RESULT_LAST_LEVEL), Values{});
  EXPECT_TRUE(CallWasRefused("Unsupported data type"));

  FindTwoOfThree();
  EXPECT_EQ(KpatGetNumber(result_, nullptr), 2);
}

TEST_F(ResultTest, FindOrientationOnlyEmptiesTheResult) {
  FindTwoOfThree();
  PlantAngleResults({{1, 2, 90, 10}});
  KpatFindOrientation(image_, K_NULL, result_, 0);
  EXPECT_TRUE(CallFailedWith(K_ERROR_OPERATION, "This function is no more supported."));
  EXPECT_EQ(KpatGetNumber(result_, nullptr), 0);
}

TEST_F(ResultTest, ResizingKeepsTheResultsParameters) {
  KpatSetSearchParameter(result_, K_PARAM_OUTPUT_UNITS, K_UNITS_PIXEL);
  KpatSetSearchParameter(result_, K_PARAM_KEEP_SUMS, K_ON);
  FindTwoOfThree();
  EXPECT_FALSE(pat::ReallocResultEntries(pat::PatObjectOf(result_), -1));
  EXPECT_EQ(KpatGetNumber(result_, nullptr), 2);

  EXPECT_TRUE(pat::ReallocResultEntries(pat::PatObjectOf(result_), 1));
  EXPECT_EQ(Ask(result_, K_INQUIRE_ENTRIES), 1);
  EXPECT_EQ(Ask(result_, K_PARAM_OUTPUT_UNITS), K_UNITS_PIXEL);
  EXPECT_EQ(Ask(result_, K_PARAM_KEEP_SUMS), K_ON);
  EXPECT_EQ(Ask(result_, K_PARAM_FORGET_TARGET), K_ON);
  FindTwoOfThree();
  EXPECT_EQ(KpatGetNumber(result_, nullptr), 1);
}

TEST_F(ResultTest, HostIsToldHowManyValuesAreWritten) {
  const auto announced = [&](int64_t type) {
    std::array<double, 2> values{};
    const pat::CallRecordFrame frame({.twin = KpatGetResultUnpack});
    HostCallAddId(frame.Record(), 1, result_, {ObjectType::kResult});
    HostCallAddInt32(frame.Record(), 2, type);
    HostCallAddDoubleArray(frame.Record(), 3, values.data(), 0, Direction::kOut);
    HostCallExecute(frame.Record());
    return HostInquire(frame.Record(), RecordItem::kResultArraySize);
  };
  EXPECT_EQ(announced(K_RESULT_COUNT), 1);
  FindTwoOfThree();
  EXPECT_EQ(announced(K_RESULT_SCORE), 2);
  EXPECT_EQ(announced(1), 2);
  EXPECT_EQ(announced(K_RESULT_LAST_LEVEL), 1);
}

TEST_F(ResultTest, WithoutDialogsTheWindowTypeIsRefused) {
  const ScratchRegistry registry;
  registry.SwitchDialogsOff();
  KpatGetResult(result_, K_RESULT_IN_WINDOW, nullptr);
  EXPECT_TRUE(CallWasRefused("Queued results are deprecated. Result pointer cannot be K_NULL."));
  EXPECT_EQ(Written(K_RESULT_IN_WINDOW), Values{});
  EXPECT_TRUE(CallWasRefused("Unsupported data type"));
}

}  // namespace
}  // namespace kov::test
