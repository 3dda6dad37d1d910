/*
 * A forked child gets a copy of the models but only the thread that forked, so its search has to
 * start workers anew and still give the parent's answer.
 */
#include <unistd.h>

#include "endurance/process_state.h"
#include "endurance/station.h"
#include "support/child_process.h"

namespace kov::test {
namespace {

using ForkTest = ApiTest;

TEST_F(ForkTest, AChildSearchesWithItsParentsModelsAndWorkersOfItsOwn) {
  constexpr unsigned kSecondsUntilHung = 60;
  const WorkerCountScope workers(4);
  const SplitEverythingScope usesTheWorkers;
  const Camera camera;
  Station station(camera, Method::kAngle);
  station.Teach();
  const std::vector<Occurrence> expected = station.Find();
  ASSERT_GT(ThreadCount(), 1);

  ChildProcess child([&] {
    // Ends a child that waits forever for workers it does not have.
    alarm(kSecondsUntilHung);
    return station.Find() == expected && ThreadCount() > 1;
  });
  EXPECT_TRUE(child.Succeeded());
  EXPECT_EQ(station.Find(), expected);
}

}  // namespace
}  // namespace kov::test
