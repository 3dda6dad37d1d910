#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kov::pat::ui {

// The one way in which other threads reach a thread's windows. The owning thread serves its mailbox while a dialog
// runs, in PumpEvents and in ServeUntil. It needs no desktop.
class Mailbox {
 public:
  static std::shared_ptr<Mailbox> OfThisThread();

  // From any thread: has the owner run `task`, which must not throw, and waits until it has. On the owner's thread
  // this is a plain call. False, with the task not run, when the owner has ended.
  bool Send(const std::function<void()>& task);
  // From any thread: makes a waiting owner look at its condition again. Call it after changing that condition.
  void Wake();

  // For the owner: runs what has been sent so far.
  void Serve();
  // For the owner: runs tasks until `done`, but handles no input. This is how to wait for a thread that sends.
  void ServeUntil(const std::function<bool()>& done);
  // For the owner: how to interrupt it when it waits somewhere else; may be empty.
  void SetWaker(std::function<void()> waker);

 private:
  struct Letter {
    const std::function<void()>& task;
    bool served = false;
  };

  void WakeLocked();
  void Close();

  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Letter*> letters_;
  std::function<void()> waker_;
  bool woken_ = false;
  bool closed_ = false;
};

}  // namespace kov::pat::ui
