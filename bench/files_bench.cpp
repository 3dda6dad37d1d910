// What replacing a file costs beside many others, as a model or a store is saved into a folder that a machine fills
// with images: it should not grow with the folder. Each save finds nothing to sweep, as is usual.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"

namespace kov::pat {
namespace {

constexpr size_t kModelBytes = 8 * 1024;

void ReplaceBesideOtherFiles(benchmark::State& state) {
  const test::TemporaryFolder folder;
  for (int64_t other = 0; other < state.range(); ++other)
    test::WriteTextFile(folder.Path() / ("image-" + std::to_string(other) + ".png"), "");
  const std::filesystem::path model = folder.Path() / "part.mod";
  const std::vector<uint8_t> bytes(kModelBytes, 1);
  for (auto _ : state) {
    if (ReplaceFile(model, bytes) != FileStatus::kOk) state.SkipWithError("the save failed");
  }
}
BENCHMARK(ReplaceBesideOtherFiles)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

// A file with a second link is written in place, as its other name must see the new bytes too.
void ReplaceAFileWithASecondLink(benchmark::State& state) {
  const test::TemporaryFolder folder;
  const std::filesystem::path model = folder.Path() / "part.mod";
  test::WriteTextFile(model, "old");
  std::filesystem::create_hard_link(model, folder.Path() / "line-2.mod");
  const std::vector<uint8_t> bytes(kModelBytes, 1);
  for (auto _ : state) {
    if (ReplaceFile(model, bytes) != FileStatus::kOk) state.SkipWithError("the save failed");
  }
}
BENCHMARK(ReplaceAFileWithASecondLink)->Unit(benchmark::kMillisecond);

// Many writers of one name at once, threads of one program, as the cameras of a machine that each save their last
// image under one name. Saves by rename all succeed; those in place, of a file with a second link, take turns.
// "failed" counts the saves that did not.
void ReplaceOneNameByManyWriters(benchmark::State& state, bool secondLink) {
  static const test::TemporaryFolder folder;
  const std::filesystem::path model = folder.Path() / (secondLink ? "linked.mod" : "part.mod");
  if (state.thread_index() == 0 && !std::filesystem::exists(model)) {
    test::WriteTextFile(model, "old");
    if (secondLink) std::filesystem::create_hard_link(model, folder.Path() / "line-2.mod");
  }
  const std::vector<uint8_t> bytes(kModelBytes, static_cast<uint8_t>(state.thread_index()));
  int64_t failed = 0;
  for (auto _ : state) failed += ReplaceFile(model, bytes) == FileStatus::kOk ? 0 : 1;
  state.counters["failed"] = benchmark::Counter(static_cast<double>(failed));
}
BENCHMARK_CAPTURE(ReplaceOneNameByManyWriters, by_rename, false)
    ->Threads(16)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReplaceOneNameByManyWriters, in_place, true)
    ->Threads(16)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::pat

BENCHMARK_MAIN();
