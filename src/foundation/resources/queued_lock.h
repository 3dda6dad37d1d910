// A fair lock that is a single word while nobody waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kov::pat {

// Threads get the lock strictly in their order of arrival. Without contention, acquiring and releasing cost one atomic
// operation each. The lock is constant-initialised, so a static one is usable at any time. It is not recursive.
class QueuedLock {
 public:
  // Carries one signal from one thread to another: clear, signalled, or the address of the waiting thread's event.
  using FlagWord = std::atomic<uintptr_t>;

  // A thread's place in the queue. It must stay where it is from Acquire until Release has returned.
  struct Node {
    Node* next = nullptr;
    std::atomic<Node*>* lockWord = nullptr;
    FlagWord granted;  // the predecessor has handed the lock over
    FlagWord linked;   // the successor has stored itself in `next`
  };

  // Holds a lock for the length of a scope.
  class Guard {
   public:
    explicit Guard(QueuedLock& lock) { lock.Acquire(node_); }
    ~Guard() { Release(node_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    Node node_;
  };

  // Returns when the calling thread holds the lock.
  Node& Acquire(Node& node) {
    node.lockWord = &tail_;
    node.next = nullptr;
    node.granted.store(kClear, std::memory_order_relaxed);
    node.linked.store(kClear, std::memory_order_relaxed);
    if (Node* previous = tail_.exchange(&node)) {
      previous->next = &node;
      SignalFlag(previous->linked);
      WaitFlag(node.granted);
    }
    return node;
  }

  // Hands the lock to the next thread in the queue, or frees it.
  static void Release(Node& node) {
    Node* last = &node;
    if (node.lockWord->compare_exchange_strong(last, nullptr)) return;
    WaitFlag(node.linked);
    SignalFlag(node.next->granted);
  }

  // The node of the thread that arrived last; null while the lock is free.
  const Node* Tail() const { return tail_.load(); }

 private:
  static constexpr uintptr_t kClear = 0;
  static constexpr uintptr_t kSignalled = ~uintptr_t{0};

  // Lives on the stack of the thread that waits, so making one cannot fail.
  class Event {
   public:
    void Set() {
      // Notifies under the mutex, because the waiter destroys the event as soon as it can return.
      const std::lock_guard lock(mutex_);
      isSet_ = true;
      changed_.notify_one();
    }

    void Wait() {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return isSet_; });
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool isSet_ = false;
  };

  static void SignalFlag(FlagWord& flag) {
    uintptr_t seen = kClear;
    if (!flag.compare_exchange_strong(seen, kSignalled)) reinterpret_cast<Event*>(seen)->Set();
  }

  static void WaitFlag(FlagWord& flag) {
    if (flag.load() != kClear) return;
    Event event;
    uintptr_t seen = kClear;
    if (flag.compare_exchange_strong(seen, reinterpret_cast<uintptr_t>(&event))) event.Wait();
  }

  std::atomic<Node*> tail_ = nullptr;
};

}  // namespace kov::pat
