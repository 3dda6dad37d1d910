/*
 * Allocates result records with and without a number of entries, then lets a search fill one and
 * shifts its occurrence along y, checking that x, model handle and angle come through as expected.
 */
#include "engine/search/result_record.h"

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"

namespace kov::test {
namespace {

using namespace pat;

TEST(ResultRecord, TakesAnyPositiveNumberOfEntries) {
  EXPECT_EQ(Result()->numberWanted, kNotSet);
  EXPECT_EQ(Result(INT64_MAX)->numberWanted, INT64_MAX);
  // Starts at 7 so that the last check proves a refused allocation overwrites the handle.
  EngineHandle handle = 7;
  EXPECT_EQ(AllocResultRecord(0, handle), Status::kInvalidParameter);
  EXPECT_EQ(handle, kNoEngineHandle);
}

TEST(ResultRecord, HoldsOccurrencesThatCanBeShiftedAfterASearch) {
  const Result result;
  EXPECT_EQ(OffsetResultPositions(result, ResultAxis::kX, 1), Status::kResultWithoutSearch);

  const Picture scene = RenderBackground(60, 60);
  const Model model(scene.Crop(20, 20, 21, 21));
  const Found before = Find(ToImage(scene), model, result).at(0);
  ASSERT_EQ(OffsetResultPositions(result, ResultAxis::kY, 0.1), Status::kOk);
  const OccurrenceRecord& after = result->occurrences[0];
  // Compared exactly, hence 0.1F: the double 0.1 passed in is a slightly different number.
  EXPECT_EQ(std::pair(after.x, after.y), std::pair(before.x, before.y + 0.1F));
  EXPECT_EQ(after.modelHandle, EngineHandle{model});
  EXPECT_EQ(after.angle, K_OFF);
}

}  // namespace
}  // namespace kov::test
