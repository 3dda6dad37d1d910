/*
 * Checks that a NamedMutex excludes by name across objects, threads and processes, and that a dead
 * owner lets go. Rivals lock on a thread of their own, because a further object on the owning
 * thread would just recurse. A rival counts as blocked once it has stayed silent for 50 ms.
 */
#include "platform/os/named_mutex.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/scratch_registry.h"

namespace kov::pat {
namespace {

using namespace std::chrono_literals;

std::future<bool> LockElsewhere(const char* name) {
  return std::async(std::launch::async, [name] { return NamedMutex().Lock(name); });
}

bool IsWaiting(const std::future<bool>& locker) { return locker.wait_for(50ms) == std::future_status::timeout; }

TEST(NamedMutex, CountsRecursionPerThread) {
  const test::ScratchRegistry registry;
  NamedMutex outer;
  NamedMutex inner;
  EXPECT_FALSE(outer.Lock("../m"));
  ASSERT_TRUE(outer.Lock("m"));
  // Recursion needs a second object: one that already holds its lock refuses another, while
  // `inner` enters on the same thread.
  EXPECT_FALSE(outer.Lock("m"));
  ASSERT_TRUE(inner.Lock("m"));
  EXPECT_TRUE(LockElsewhere("another").get());

  std::future<bool> rival = LockElsewhere("m");
  // Two locks are held here. The first Unlock leaves one, the repeated one changes nothing, and
  // the rival gets in after inner's.
  EXPECT_TRUE(outer.Unlock());
  EXPECT_FALSE(outer.Unlock());
  EXPECT_TRUE(IsWaiting(rival));
  EXPECT_TRUE(inner.Unlock());
  EXPECT_TRUE(rival.get());
}

TEST(NamedMutex, IsFreedWhenItsThreadEnds) {
  const test::ScratchRegistry registry;
  NamedMutex abandoned;
  // `abandoned` outlives the thread, so it is the thread's end that must free the mutex, not a
  // destructor.
  std::thread([&] { EXPECT_TRUE(abandoned.Lock("m")); }).join();
  EXPECT_TRUE(NamedMutex().Lock("m"));
}

TEST(NamedMutex, ExcludesAnotherProcessUntilThatDies) {
  const test::ScratchRegistry registry;
  const std::filesystem::path sign = registry.Folder() / "locked";
  test::ChildProcess holder([&] {
    NamedMutex mutex;
    // Written after the attempt to lock, so once the file has content the holder either owns the
    // mutex or has failed to get it.
    test::WriteTextFile(sign, mutex.Lock("m") ? "yes" : "no");
    return pause() != 0;
  });
  while (test::ReadTextFile(sign).empty()) std::this_thread::sleep_for(1ms);

  std::future<bool> rival = LockElsewhere("m");
  EXPECT_TRUE(IsWaiting(rival));
  holder.Kill();
  EXPECT_TRUE(rival.get());
}

// The holder forks a child that does not exec and lives on, and then lets go, or dies. The mutex must be free at
// once: a rival that still waits after ten seconds waits for the child, which is then killed to end the test.
TEST(NamedMutex, AForkedChildHoldsNothing) {
  for (const bool holderDies : {false, true}) {
    const test::ScratchRegistry registry;
    const std::filesystem::path sign = registry.Folder() / "child";
    test::ChildProcess holder([&] {
      NamedMutex mutex;
      if (!mutex.Lock("m")) return false;
      const pid_t child = fork();
      if (child == 0) _exit(pause());
      // The unlock precedes the sign file, so when the test reads the child's number the holder
      // has already let go.
      if (!holderDies) mutex.Unlock();
      test::WriteTextFile(sign, std::to_string(child));
      return pause() != 0;
    });
    while (test::ReadTextFile(sign).empty()) std::this_thread::sleep_for(1ms);
    const pid_t child = std::stoi(test::ReadTextFile(sign));
    if (holderDies) holder.Kill();

    std::future<bool> rival = LockElsewhere("m");
    const bool tookItAtOnce = rival.wait_for(10s) == std::future_status::ready;
    kill(child, SIGKILL);
    EXPECT_TRUE(tookItAtOnce) << (holderDies ? "after the holder died" : "after the holder unlocked");
    EXPECT_TRUE(rival.get());
  }
}

}  // namespace
}  // namespace kov::pat
