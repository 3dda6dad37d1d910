// Times whole finds, and prints each as a multiple of the time that a memcpy of its target takes in the same run.
// Fails if a find gives a wrong pose, never because of a time.
//
// Usage: find_bench [--once] [--thread-time] [TEXT]    TEXT selects the cases whose name contains it.
//   --thread-time  gives the copy and the find on one core in the processor time of the calling thread, which does
//                  all the work of a find on one core, so that other programs on a busy machine disturb them less.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "find_cases.h"

namespace kov::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kWorkers = 8;
constexpr std::chrono::seconds kTimePerCase{2};
constexpr size_t kMinRounds = 15;

struct Options {
  bool runsOnce = false;
  bool usesThreadTime = false;
  std::string_view filter;
};

// Times are in milliseconds.
struct Measurement {
  double copy = 0;
  double oneCore = 0;
  double shared = 0;
  bool foundThePoses = true;
};

double ThreadMilliseconds() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) * 1e-6;
}

// The first, untimed run leaves the work's own data in the caches, whatever ran before it.
template <typename Work>
double TimeSecondRun(const Work& work, bool usesThreadTime = false) {
  work();
  if (usesThreadTime) {
    const double start = ThreadMilliseconds();
    work();
    return ThreadMilliseconds() - start;
  }
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Measurement MeasureRound(const PreparedFind& find, std::vector<uint8_t>& copy, const Options& options) {
  Measurement round;
  const auto timeFind = [&](int64_t workers) {
    KovSetWorkerCount(workers);
    const double time = TimeSecondRun([&] { find.Run(); }, workers == 1 && options.usesThreadTime);
    round.foundThePoses &= find.FoundThePoses();
    return time;
  };
  // Called through a volatile pointer, so that the compiler cannot drop a copy that nobody reads.
  auto* volatile copyBytes = &std::memcpy;
  round.copy =
      TimeSecondRun([&] { copyBytes(copy.data(), find.TargetPixels().data(), copy.size()); }, options.usesThreadTime);
  round.oneCore = timeFind(1);
  round.shared = timeFind(kWorkers);
  return round;
}

double Median(std::vector<Measurement>& rounds, double Measurement::*time) {
  std::ranges::sort(rounds, {}, time);
  return rounds[rounds.size() / 2].*time;
}

// The three take turns, so that a change in the machine's load falls on all of them alike.
Measurement Measure(const FindCase& findCase, const Options& options) {
  const PreparedFind find(findCase);
  std::vector<uint8_t> copy(find.TargetPixels().size());
  std::vector<Measurement> rounds;
  const Clock::time_point end = Clock::now() + kTimePerCase;
  do {
    rounds.push_back(MeasureRound(find, copy, options));
  } while (!options.runsOnce && (rounds.size() < kMinRounds || Clock::now() < end));
  return {.copy = Median(rounds, &Measurement::copy),
          .oneCore = Median(rounds, &Measurement::oneCore),
          .shared = Median(rounds, &Measurement::shared),
          .foundThePoses = std::ranges::all_of(rounds, &Measurement::foundThePoses)};
}

void PrintHeading() {
  std::puts(
      "| Case, 128 x 128 model unless said | Copy, ms | Find on one core, ms | Copies | Goal | Against it "
      "| 8 workers | Of one core | Goal | Against it | Pose  |\n"
      "|-----------------------------------|---------:|---------------------:|-------:|-----:|------------"
      "|----------:|------------:|-----:|------------|-------|");
}

// A figure meets its goal when it is no larger.
const char* AgainstGoal(double figure, double goal) { return figure <= goal ? "met" : "missed"; }

void PrintRow(const FindCase& findCase, const Measurement& times) {
  const double copies = times.oneCore / times.copy, ofOneCore = times.shared / times.oneCore;
  std::printf("| %-33s | %8.3f | %20.3f | %6.1f | %4g | %-10s | %9.1f | %11.2f | %4g | %-10s | %-5s |\n",
              std::string(findCase.name).c_str(), times.copy, times.oneCore, copies, findCase.goal,
              AgainstGoal(copies, findCase.goal), times.shared / times.copy, ofOneCore, findCase.sharedGoal,
              AgainstGoal(ofOneCore, findCase.sharedGoal), times.foundThePoses ? "right" : "WRONG");
  std::fflush(stdout);
}

int Run(const Options& options) {
  bool foundAll = true;
  PrintHeading();
  for (const FindCase& findCase : FindCases()) {
    if (findCase.name.find(options.filter) == std::string_view::npos) continue;
    const Measurement times = Measure(findCase, options);
    PrintRow(findCase, times);
    foundAll &= times.foundThePoses;
  }
  return foundAll ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace kov::test

int main(int argc, char** argv) {
  kov::test::Options options;
  for (const std::string_view argument : std::span(argv, argc).subspan(1)) {
    if (argument == "--once") {
      options.runsOnce = true;
    } else if (argument == "--thread-time") {
      options.usesThreadTime = true;
    } else {
      options.filter = argument;
    }
  }
  return kov::test::Run(options);
}
