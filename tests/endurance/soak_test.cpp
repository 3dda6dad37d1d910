// Months of use, shortened. scripts/soak sets the number of finds; as a plain test this makes only a few.

#include <cstdlib>
#include <iostream>
#include <list>
#include <optional>
#include <thread>

#include "endurance/process_state.h"
#include "endurance/station.h"

namespace kov::test {
namespace {

int64_t FindsToMake() {
  constexpr int64_t kFindsOfPlainTest = 500;
  const char* wanted = std::getenv("KOVPAT_SOAK_FINDS");
  return wanted != nullptr ? std::stoll(wanted) : kFindsOfPlainTest;
}

// A station of every method, with what each has to find.
class Line {
 public:
  explicit Line(const Camera& camera) : camera_(camera) {
    for (const Method method : kMethods) expected_.push_back(UndisturbedAnswer(camera, method));
  }

  static constexpr int64_t kFindsPerModel = 5;
  static constexpr int64_t kFindsPerShift = 2 * kFindsPerModel * kMethods.size();

  // Every station teaches a new model, searches, swaps the model for its saved copy, and searches again. The results
  // stay from shift to shift. Lines that run side by side start at different stations.
  void RunShift(size_t firstStation = 0) {
    for (size_t turn = 0; turn < kMethods.size(); ++turn) {
      const size_t i = (firstStation + turn) % kMethods.size();
      if (!stations_[i]) stations_[i].emplace(camera_, kMethods[i]);
      stations_[i]->Teach();
      SearchFrames(i);
      stations_[i]->SaveAndRestore();
      SearchFrames(i);
    }
  }

 private:
  void SearchFrames(size_t i) {
    for (int64_t frame = 0; frame < kFindsPerModel; ++frame)
      ASSERT_EQ(stations_[i]->Find(), expected_[i]) << kMethods[i];
  }

  const Camera& camera_;
  std::vector<std::vector<Occurrence>> expected_;
  std::array<std::optional<Station>, kMethods.size()> stations_;
};

using SoakTest = ApiTest;

TEST_F(SoakTest, AnswersStayTheSameAndNothingGrows) {
  constexpr int kWarmUpShifts = 3;
  // The allocator counts the blocks in its per-thread caches as used, and keeps some freed pages.
  constexpr int64_t kHeapSlack = 256 << 10;
  constexpr int64_t kResidentSlack = 4 << 20;

  const Camera camera;
  Line line(camera);
  for (int shift = 0; shift < kWarmUpShifts; ++shift) line.RunShift();
  const MemoryUse before = MeasureMemory();
  const std::set<std::string> filesBefore = OpenFiles();

  int64_t finds = 0;
  for (; finds < FindsToMake() && !HasFailure(); finds += Line::kFindsPerShift) {
    const LeakCheck leaks;
    KovImageChanged(camera.belt);
    line.RunShift();
  }

  const MemoryUse after = MeasureMemory();
  std::cout << finds << " finds: heap " << before.heap << " -> " << after.heap << " bytes, resident " << before.resident
            << " -> " << after.resident << " bytes\n";
  EXPECT_EQ(OpenFiles(), filesBefore);
  if (kSanitizerOwnsHeap) return;
  EXPECT_LE(after.heap, before.heap + kHeapSlack);
  EXPECT_LE(after.resident, before.resident + kResidentSlack);
}

// The parameter is the number of workers.
class ApplicationThreadsTest : public ApiTest, public ::testing::WithParamInterface<int64_t> {};

TEST_P(ApplicationThreadsTest, GetTheAnswersOfOneThreadFromASharedImage) {
  constexpr size_t kThreads = 8;
  const WorkerCountScope workers(GetParam());
  const SplitEverythingScope usesTheWorkers;
  const Camera camera;
  std::list<Line> lines;
  for (size_t i = 0; i < kThreads; ++i) lines.emplace_back(camera);

  const int64_t findsOfEach = FindsToMake() / 10 / kThreads;
  std::vector<std::jthread> threads;
  for (Line& line : lines) {
    threads.emplace_back([&line, findsOfEach, firstStation = threads.size()] {
      for (int64_t finds = 0; finds <= findsOfEach && !HasFailure(); finds += Line::kFindsPerShift) {
        line.RunShift(firstStation);
      }
    });
  }
}

INSTANTIATE_TEST_SUITE_P(, ApplicationThreadsTest, ::testing::Values(1, 8), ::testing::PrintToStringParamName());

}  // namespace
}  // namespace kov::test
