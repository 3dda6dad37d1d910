/*
 * Runs threads against the queued lock to show that it grants in order of arrival and that holders
 * exclude each other. Both tests join by clearing the vector of jthreads before they read the
 * results, and then expect a null tail, the sign of an empty queue.
 */
#include "foundation/resources/queued_lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kov::pat {
namespace {

TEST(QueuedLockThreads, GrantsInOrderOfArrival) {
  QueuedLock lock;
  std::vector<int> order;
  std::vector<std::jthread> threads;
  QueuedLock::Node holder;
  lock.Acquire(holder);
  for (int arrival = 0; arrival < 6; ++arrival) {
    // The tail is read before the thread starts, and the wait below lasts until it changes. By
    // then this thread has queued, so the next one can only come after it.
    const QueuedLock::Node* previous = lock.Tail();
    threads.emplace_back([&, arrival] {
      const QueuedLock::Guard guard(lock);
      order.push_back(arrival);
    });
    while (lock.Tail() == previous) std::this_thread::yield();
  }
  EXPECT_TRUE(order.empty());
  QueuedLock::Release(holder);
  threads.clear();
  EXPECT_EQ(order, (std::vector{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(lock.Tail(), nullptr);
}

TEST(QueuedLockThreads, LosesNoUpdateUnderContention) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 500;
  static constinit QueuedLock lock;
  int counter = 0;
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        const QueuedLock::Guard guard(lock);
        const int seen = counter;
        // Yielding between the read and the write invites another thread in; without exclusion its
        // increments would be overwritten.
        if (round % 50 == 0) std::this_thread::yield();
        counter = seen + 1;
      }
    });
  }
  threads.clear();
  EXPECT_EQ(counter, kThreads * kRounds);
  EXPECT_EQ(lock.Tail(), nullptr);
}

}  // namespace
}  // namespace kov::pat
