/*
 * Forks a child to do the work and drives it with ptrace from one system call stop to the next.
 * Trace holds the loop of resuming, waiting and deciding; the two public functions differ in the
 * callback they give it. One counts entries and lets the child go at the chosen step, the other
 * visits entries until the child ends.
 */
#include "support/stepped_child.h"

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <system_error>

namespace kov::test {
namespace {

// PTRACE_O_TRACESYSGOOD adds 0x80 to the signal of a system call stop, which tells it from a real
// SIGTRAP.
constexpr int kSystemCallStop = SIGTRAP | 0x80;

std::optional<__ptrace_syscall_info> SystemCallEntry(pid_t child) {
  __ptrace_syscall_info info{};
  // A call can stop the child at entry and at exit; exits give nullopt, so no call counts twice.
  if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY)
    return info;
  return std::nullopt;
}

// Runs `work` in a traced child and calls `atEntry` at the start of each of its system calls, until that returns true;
// the rest then runs untraced, at full speed.
SteppedRun Trace(const std::function<bool()>& work,
                 const std::function<bool(pid_t, const __ptrace_syscall_info&)>& atEntry) {
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    // Stopping here lets the parent set its options before the work begins.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || raise(SIGSTOP) != 0) _exit(2);
    _exit(work() ? 0 : 1);
  }
  SteppedRun run;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
      ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return run;
  }
  run.traced = true;
  // Zero at first, so the initial SIGSTOP is dropped on resuming.
  int signal = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 || waitpid(child, &status, 0) != child) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      return run;
    }
    signal = 0;
    if (WSTOPSIG(status) != kSystemCallStop) {
      // Other signals are passed on at the next resume, or the child would never receive them.
      signal = WSTOPSIG(status);
      continue;
    }
    const std::optional<__ptrace_syscall_info> entry = SystemCallEntry(child);
    if (entry && atEntry(child, *entry)) {
      run.reached = true;
      if (ptrace(PTRACE_DETACH, child, nullptr, 0) != 0 || waitpid(child, &status, 0) != child) break;
      run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      return run;
    }
  }
  // A failed ptrace or waitpid ends here, with succeeded still false.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return run;
}

}  // namespace

SteppedRun RunMeetingStep(const std::function<bool()>& work, int step, const std::function<void()>& meet) {
  int entries = 0;
  return Trace(work, [&](pid_t, const __ptrace_syscall_info&) {
    // The child's closing _exit is a system call too and counts as a step.
    if (++entries != step) return false;
    meet();
    return true;
  });
}

SteppedRun RunMeetingEveryCall(const std::function<bool()>& work,
                               const std::function<void(pid_t, const __ptrace_syscall_info&)>& meet) {
  return Trace(work, [&](pid_t child, const __ptrace_syscall_info& entry) {
    meet(child, entry);
    return false;
  });
}

}  // namespace kov::test
