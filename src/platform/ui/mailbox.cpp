#include "platform/ui/mailbox.h"

#include <utility>

namespace kov::pat::ui {

std::shared_ptr<Mailbox> Mailbox::OfThisThread() {
  struct Holder {
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
    ~Holder() { mailbox->Close(); }
  };
  thread_local const Holder holder;
  return holder.mailbox;
}

bool Mailbox::Send(const std::function<void()>& task) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  if (std::this_thread::get_id() == owner_) {
    lock.unlock();
    task();
    return true;
  }
  Letter letter{task};
  letters_.push_back(&letter);
  WakeLocked();
  changed_.wait(lock, [&] { return letter.served || closed_; });
  return letter.served;
}

void Mailbox::Wake() {
  const std::lock_guard lock(mutex_);
  WakeLocked();
}

void Mailbox::Serve() {
  std::unique_lock lock(mutex_);
  while (!letters_.empty()) {
    Letter* letter = letters_.front();
    letters_.pop_front();
    lock.unlock();
    letter->task();
    lock.lock();
    letter->served = true;
    changed_.notify_all();
  }
}

void Mailbox::ServeUntil(const std::function<bool()>& done) {
  for (Serve(); !done(); Serve()) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return woken_; });
    woken_ = false;
  }
}

void Mailbox::SetWaker(std::function<void()> waker) {
  const std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

void Mailbox::WakeLocked() {
  woken_ = true;
  changed_.notify_all();
  if (waker_) waker_();
}

void Mailbox::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  letters_.clear();
  changed_.notify_all();
}

}  // namespace kov::pat::ui
