// Turns that the writers in place and the readers of one file take, by flock() on the file itself.
#pragma once

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace kov {

// How long a save in place, a load or a writer of the configuration store waits for its turn, as kov.h says: a
// reader or a writer that holds the file longer, or is stopped while it holds it, makes the caller fail, not hang.
inline constexpr std::chrono::seconds kLongestTurnWait{4};

enum class TurnKind { kShared = LOCK_SH, kExclusive = LOCK_EX };

enum class TurnState {
  kHeld,
  kNoLocks,  // the file system has none, as a network share without a lock service: there are no turns to take
  kBusy,     // another holder kept the file for longer than the wait
};

// The system has no lock that waits for a limited time but by a signal, which a library may not take over. So the
// caller looks again, ever more slowly up to two milliseconds, which costs a waiter next to nothing.
inline TurnState TakeTurn(int file, TurnKind kind, std::chrono::steady_clock::duration wait = kLongestTurnWait) {
  using namespace std::chrono_literals;
  constexpr std::chrono::steady_clock::duration kFirstPause = 100us;
  constexpr std::chrono::steady_clock::duration kLongestPause = 2ms;
  const auto end = std::chrono::steady_clock::now() + wait;
  for (auto pause = kFirstPause;; pause = std::min(2 * pause, kLongestPause)) {
    if (flock(file, static_cast<int>(kind) | LOCK_NB) == 0) return TurnState::kHeld;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return TurnState::kNoLocks;
    if (std::chrono::steady_clock::now() >= end) return TurnState::kBusy;
    std::this_thread::sleep_for(pause);
  }
}

// A turn on an open file, given back when the object goes. Declared after the descriptor that it locks, it is given
// back before that is closed: a child forked meanwhile shares the open file, and would keep the lock if the closing
// came first; once closed, the number may already name another thread's file, whose lock the unlocking would free.
class FileTurn {
 public:
  FileTurn(int file, TurnKind kind) : file_(file), state_(TakeTurn(file, kind)) {}
  FileTurn(FileTurn&& other) noexcept : file_(std::exchange(other.file_, -1)), state_(other.state_) {}
  FileTurn& operator=(FileTurn&& other) noexcept {
    std::swap(file_, other.file_);
    std::swap(state_, other.state_);
    return *this;
  }
  ~FileTurn() { GiveBack(); }

  bool IsBusy() const { return state_ == TurnState::kBusy; }

  void GiveBack() {
    const int file = std::exchange(file_, -1);
    if (file >= 0 && state_ == TurnState::kHeld) flock(file, LOCK_UN);
  }

 private:
  int file_;
  TurnState state_;
};

}  // namespace kov
