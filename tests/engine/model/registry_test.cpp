/*
 * Checks the table that turns handles into engine records: which handles count as live, which slot
 * is handed out next, and that records keep their handles while several threads register more.
 */
#include "engine/model/registry.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/engine_fixture.h"

namespace kov::test {
namespace {

using namespace pat;

TEST(Registry, TellsModelsResultsAndDeadHandlesApart) {
  const Model model(Workpiece{8, 8});
  const Result result;
  EXPECT_TRUE(IsModelHandle(model) && !IsResultHandle(model));
  EXPECT_TRUE(IsResultHandle(result) && !IsModelHandle(result));
  EXPECT_EQ(model->handle, EngineHandle{model});

  // Reserved before the temporary below dies; a later registration could get the freed slot, and
  // the two dead handles would be one.
  const EngineHandle reserved = RegisterRecord(RecordKind::kModel);
  const EngineHandle freed = Result();
  for (const EngineHandle dead : {kNoEngineHandle, EngineHandle{-1}, EngineHandle{INT64_MAX}, reserved, freed}) {
    EXPECT_FALSE(IsModelHandle(dead) || IsResultHandle(dead)) << dead;
    EXPECT_EQ(FreeEngineRecord(dead), Status::kNoSuchHandle) << dead;
  }
  // FreeEngineRecord refuses a slot without a record, so it has to be given back this way.
  ReleaseRegistrySlot(reserved);
}

TEST(Registry, ReusesTheHighestFreeSlotFirst) {
  EngineHandle handles[3];
  for (EngineHandle& handle : handles) handle = RegisterRecord(RecordKind::kResult);
  ReleaseRegistrySlot(handles[0]);
  ReleaseRegistrySlot(handles[1]);
  EXPECT_EQ(RegisterRecord(RecordKind::kResult), std::max(handles[0], handles[1]));
  EXPECT_EQ(RegisterRecord(RecordKind::kResult), std::min(handles[0], handles[1]));
  // Both released handles were handed out again above, so all three are taken here.
  for (const EngineHandle handle : handles) ReleaseRegistrySlot(handle);
}

TEST(Registry, GrowsWhileThreadsUseIt) {
  // The threads join when the vector is destroyed, before the test returns.
  std::vector<std::jthread> threads(4);
  for (std::jthread& thread : threads) {
    thread = std::jthread([] {
      const std::vector<Result> results(400);
      for (const Result& result : results) EXPECT_EQ(result->handle, EngineHandle{result});
    });
  }
}

}  // namespace
}  // namespace kov::test
