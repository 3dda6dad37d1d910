#pragma once

#include <csignal>
#include <ctime>

namespace kov::pat::ui::x11 {

// Writing to a server that has just gone raises SIGPIPE, which would end the process. This holds the signal back on
// the calling thread, and discards it at the end. No handler is touched.
class PipeSignalBlock {
 public:
  PipeSignalBlock() {
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal_, &formerMask_);
  }

  ~PipeSignalBlock() {
    if (sigismember(&formerMask_, SIGPIPE) == 1) return;
    const timespec noWait{};
    sigtimedwait(&pipeSignal_, nullptr, &noWait);
    pthread_sigmask(SIG_UNBLOCK, &pipeSignal_, nullptr);
  }

  PipeSignalBlock(const PipeSignalBlock&) = delete;
  PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

 private:
  sigset_t pipeSignal_{};
  sigset_t formerMask_{};
};

}  // namespace kov::pat::ui::x11
