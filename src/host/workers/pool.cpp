#include "host/workers/pool.h"

#include <immintrin.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>

#include "kov/kov.h"

namespace kov::host {
namespace {

// Long enough to bridge the gaps between the parallel steps of one search, which a wake-up would double. Short enough
// that the threads are asleep between camera frames.
constexpr std::chrono::microseconds kSpinTime{100};
constexpr size_t kCacheLine = 64;

using FutexWord = std::atomic<uint32_t>;

void SleepWhile(FutexWord& word, uint32_t value) { syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, value, nullptr); }

// Only names the address, so the word may be gone by now.
void Wake(FutexWord* word) { syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1); }

template <typename Condition>
bool SpinUntil(Condition holds) {
  constexpr int kPausesPerClockReading = 16;
  const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
  do {
    for (int i = 0; i < kPausesPerClockReading; ++i) {
      if (holds()) return true;
      _mm_pause();
    }
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// One call of RunShared, on the caller's stack.
class Batch {
 public:
  explicit Batch(SharedWork& work) : work_(work) {}

  void Drain() { work_.Drain(); }

  // A helper's last touch: the batch may be gone as soon as it is counted.
  void Leave() {
    FutexWord* word = &helpersDone_;
    if ((word->fetch_add(1) & kCallerSleeps) != 0) Wake(word);
  }

  void AwaitHelpers(uint32_t count) {
    if (count == 0 || SpinUntil([&] { return helpersDone_ == count; })) return;
    for (uint32_t seen = helpersDone_ |= kCallerSleeps; seen != (count | kCallerSleeps); seen = helpersDone_) {
      SleepWhile(helpersDone_, seen);
    }
  }

 private:
  static constexpr uint32_t kCallerSleeps = uint32_t{1} << 31;

  SharedWork& work_;
  FutexWord helpersDone_ = 0;
};

// A pool thread and its mailbox, which holds null when it is idle, the batch on offer, or itself while it works.
class alignas(kCacheLine) Helper {
 public:
  bool Offer(Batch& batch) {
    void* idle = nullptr;
    if (!mailbox_.compare_exchange_strong(idle, &batch)) return false;
    if (asleep_.exchange(0) != 0) Wake(&asleep_);
    return true;
  }

  // False if the helper has accepted the batch.
  bool Withdraw(Batch& batch) {
    void* offered = &batch;
    return mailbox_.compare_exchange_strong(offered, nullptr);
  }

  [[noreturn]] void Serve() {
    for (;;) {
      AwaitOffer();
      void* offered = mailbox_;
      if (offered == nullptr || !mailbox_.compare_exchange_strong(offered, this)) continue;
      auto* batch = static_cast<Batch*>(offered);
      batch->Drain();
      mailbox_ = nullptr;
      batch->Leave();
    }
  }

 private:
  void AwaitOffer() {
    if (SpinUntil([&] { return mailbox_ != nullptr; })) return;
    asleep_ = 1;
    if (mailbox_ == nullptr) SleepWhile(asleep_, 1);
    asleep_ = 0;
  }

  std::atomic<void*> mailbox_ = nullptr;
  FutexWord asleep_ = 0;
};

// New threads inherit the mask, and the application's signals should go to the application's threads.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigdelset(&blocked, fault);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

bool StartThread(Helper& helper) {
  const SignalsBlocked signalsBlocked;
  const auto serve = [](void* self) -> void* { static_cast<Helper*>(self)->Serve(); };
  pthread_t thread;
  if (pthread_create(&thread, nullptr, serve, &helper) != 0) return false;
  pthread_setname_np(thread, "kov-worker");
  pthread_detach(thread);
  return true;
}

// The threads live as long as the process; the library is linked so that it is never unloaded under them.
struct Pool {
  std::array<Helper, K_MAX_WORKERS> helpers;
  std::atomic<int64_t> started = 0;
  std::mutex growing;
};

constinit Pool pool;

// Returns how many of the wanted threads exist.
int64_t GrowPool(int64_t wanted) {
  if (pool.started >= wanted) return wanted;
  // A forked child has none of its parent's threads.
  [[maybe_unused]] static const int kForkHandler = pthread_atfork(nullptr, nullptr, [] { std::construct_at(&pool); });
  const std::lock_guard lock(pool.growing);
  while (pool.started < wanted && StartThread(pool.helpers[pool.started])) ++pool.started;
  return std::min(wanted, pool.started.load());
}

}  // namespace

void RunShared(SharedWork& work, int64_t helpers, int64_t poolSize) {
  Batch batch(work);
  std::array<Helper*, K_MAX_WORKERS> offeredTo;
  int64_t offers = 0;
  const int64_t available = helpers > 0 ? GrowPool(std::min<int64_t>(poolSize, K_MAX_WORKERS)) : 0;
  for (int64_t i = 0; i < available && offers < helpers; ++i) {
    if (pool.helpers[i].Offer(batch)) offeredTo[offers++] = &pool.helpers[i];
  }

  batch.Drain();

  uint32_t accepted = 0;
  for (int64_t i = 0; i < offers; ++i) accepted += offeredTo[i]->Withdraw(batch) ? 0 : 1;
  batch.AwaitHelpers(accepted);
}

}  // namespace kov::host
