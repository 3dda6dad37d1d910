/*
 * Compares DynArray with std::vector over a long random sequence, then pins down what the vector
 * has no counterpart for: the growth policy, the results of failed finds, nested arrays and the
 * exit on overflow. The random test applies one operation per step to both containers and compares
 * contents and capacity rules after it, so a failure names the first step that went wrong.
 */
#include "foundation/containers/dyn_array.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/containers/quad_array_record.h"

namespace kov::pat {
namespace {

// Elements own heap memory, so that the sanitizers see any use of a relocated one.
TEST(DynArray, AgreesWithVectorOverRandomOperations) {
  std::mt19937 random(1);
  DynArray<std::string> array;
  std::vector<std::string> expected;
  for (int step = 0; step < 20000; ++step) {
    const auto size = std::ssize(expected);
    // With 21 characters the string is too long for the inline buffer of the common libraries.
    // Only eight values exist, so finds meet duplicates.
    const std::string fresh = std::string(20, 'x') + std::to_string(random() % 8);
    // The range is -2 to 9, so negative, zero and too large amounts all occur.
    const int64_t amount = static_cast<int64_t>(random() % 12) - 2;
    const int64_t index = size == 0 ? 0 : static_cast<int64_t>(random() % expected.size());
    switch (random() % 9) {
      case 0:
        array.Append(fresh);
        expected.push_back(fresh);
        break;
      case 1:
        if (size == 0) break;
        // The argument lies in the array's own block, which growing may replace before the element
        // is copied.
        array.Append(array[index]);
        expected.push_back(expected[index]);
        break;
      case 2:
        array.AppendAll(array);
        // The bound is the size from before the append, otherwise the loop would chase its own
        // additions.
        for (int64_t i = 0; i < size; ++i) expected.push_back(expected[i]);
        break;
      case 3:
        // A negative count empties the array. New elements are overwritten here to match the fill
        // value of resize below.
        array.SetCount(amount);
        for (int64_t i = size; i < amount; ++i) array[i] = fresh;
        expected.resize(std::max<int64_t>(amount, 0), fresh);
        break;
      case 4:
        array.RemoveLast(amount);
        // A negative amount removes nothing, and one above the count removes everything.
        expected.resize(size - std::clamp<int64_t>(amount, 0, size));
        break;
      case 5:
        if (size == 0) break;
        ASSERT_EQ(array.PopLast(), expected.back());
        expected.pop_back();
        break;
      case 6:
        array.Reverse();
        std::ranges::reverse(expected);
        break;
      case 7:
        array.SetGrowStep(amount);
        array = DynArray<std::string>(*&array);
        break;
      default:
        // A miss gives the count, just as the end iterator minus the begin iterator does.
        ASSERT_EQ(array.Find(fresh), std::ranges::find(expected, fresh) - expected.begin());
        ASSERT_EQ(array.Contains(fresh), std::ranges::count(expected, fresh) > 0);
    }
    ASSERT_EQ(std::vector(array.begin(), array.end()), expected) << "step " << step;
    ASSERT_LE(array.Count(), array.Capacity());
    ASSERT_EQ(array.Data() == nullptr, array.Capacity() == 0);
  }
}

TEST(DynArray, GrowsByItsPolicyAndForgetsItWhenEmptied) {
  DynArray<int> exact;
  DynArray<int> stepped;
  stepped.SetGrowStep(4);
  stepped.SetGrowthFactor(2);
  // Without a policy, capacity equals count. With step 4 and factor 2 it goes 4, 8, 16, and the
  // step itself has grown to 16 by the ninth append.
  for (const int64_t steppedCapacity : {4, 4, 4, 4, 8, 8, 8, 8, 16}) {
    exact.Append(7);
    stepped.Append(7);
    EXPECT_EQ(exact.Capacity(), exact.Count());
    EXPECT_EQ(stepped.Capacity(), steppedCapacity);
  }
  EXPECT_EQ(stepped.GetGrowStep(), 16);

  stepped.Resize(stepped.Capacity());
  EXPECT_EQ(stepped.Count(), 16);
  EXPECT_EQ(stepped.Last(), 0);

  // A negative size counts as zero. It frees the block and takes the step from 16 back to the
  // initial 4.
  stepped.Resize(-5);
  EXPECT_EQ(stepped.Data(), nullptr);
  EXPECT_EQ(stepped.GetGrowStep(), 4);

  // Only a count that differs from the capacity frees anything, and so restores the step.
  DynArray<int> blockless;
  blockless.SetInitialGrowStep32();
  blockless.Resize(0);
  EXPECT_EQ(blockless.GetGrowStep(), 1);
  blockless.Resize(-1);
  EXPECT_EQ(blockless.GetGrowStep(), 32);
  EXPECT_EQ(blockless.Count(), 0);

  EXPECT_EQ(stepped.RoundUpToStep(1), 4);
  EXPECT_EQ(stepped.RoundUpToStep(8), 8);
  EXPECT_EQ(stepped.RoundUpToStep(9), 12);
  stepped.Append(1);
  stepped.InitEmpty();
  EXPECT_EQ(stepped.Data(), nullptr);
  EXPECT_EQ(stepped.GetGrowStep() * stepped.GetInitialGrowStep() * stepped.GetGrowthFactor(), 1);
}

TEST(DynArray, FindMissesDependOnTheDirection) {
  const DynArray<int> array{5, 6, 5};
  EXPECT_EQ(array.Find(5, 1), 2);
  EXPECT_EQ(array.Find(5, 1, SearchDirection::kDown), 0);
  EXPECT_EQ(array.Find(9), 3);
  EXPECT_EQ(array.Find(9, 2, SearchDirection::kDown), -1);
  // An upward miss gives the count and a downward one -1, but a start outside the array comes back
  // unchanged, except that an empty array gives 0.
  EXPECT_EQ(array.Find(5, 7), 7);
  EXPECT_EQ(array.Find(5, -4, SearchDirection::kDown), -4);
  EXPECT_EQ(DynArray<int>().Find(5, 7), 0);
}

TEST(DynArray, NestedArraysSurviveRelocation) {
  DynArray<QuadArrayRecord> records(1);
  records[0].arrays[3] = {1, 2};
  records.Grow(2);
  // The value to fill with is itself one of the elements overwritten, so it must survive its own
  // assignment.
  records.Fill(records[0]);
  EXPECT_EQ(records[2].arrays[3], (DynArray<int64_t>{1, 2}));
}

TEST(DynArrayDeathTest, OverflowingSizesTakeTheFatalExit) {
  const char* const message = "Fatal memory error. Not enough heap memory to process.";
  DynArray<double> array(1);
  // 2^61 doubles of 8 bytes are 2^64 bytes, which wraps to 0 in 64 bits and would pass as a tiny
  // request. EXPECT_EXIT runs the statement in a child process, so the array here stays usable.
  EXPECT_EXIT(array.Resize(int64_t{1} << 61), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(array.Grow(INT64_MAX), testing::ExitedWithCode(1), message);
  array.SetGrowStep(32);
  // The count itself fits, but rounding it up to a multiple of 32 does not.
  EXPECT_EXIT(array.SetCount(INT64_MAX - 3), testing::ExitedWithCode(1), message);
}

}  // namespace
}  // namespace kov::pat
