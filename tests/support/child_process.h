#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace kov::test {

// Runs a function in a forked copy of the test, which is killed if it still runs when the object goes.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<bool()>& work) : pid_(fork()) {
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid_ == 0) _exit(work() ? 0 : 1);
  }
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for the end, and tells whether the function returned true.
  bool Succeeded() {
    int status = 0;
    return pid_ > 0 && waitpid(std::exchange(pid_, 0), &status, 0) > 0 && status == 0;
  }

  // Whether the function returned true, or nothing if it still runs after `wait`, when it is killed.
  std::optional<bool> SucceededWithin(std::chrono::steady_clock::duration wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    int status = 0;
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      const pid_t ended = waitpid(pid_, &status, WNOHANG);
      if (ended == pid_) {
        pid_ = 0;
        return status == 0;
      }
      if (ended < 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Kill();
    return std::nullopt;
  }

  pid_t Id() const { return pid_; }

  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    Succeeded();
  }

 private:
  pid_t pid_;
};

}  // namespace kov::test
