#include "support/stepped_child.h"

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace kov::test {
namespace {

constexpr int kSystemCallStop = SIGTRAP | 0x80;

bool IsSystemCallEntry(pid_t child) {
  __ptrace_syscall_info info{};
  return ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY;
}

}  // namespace

SteppedRun RunMeetingStep(const std::function<bool()>& work, int step, const std::function<void()>& meet) {
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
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
  int entries = 0;
  int signal = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 || waitpid(child, &status, 0) != child) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      return run;
    }
    signal = 0;
    if (WSTOPSIG(status) != kSystemCallStop) {
      signal = WSTOPSIG(status);
    } else if (IsSystemCallEntry(child) && ++entries == step) {
      meet();
      run.reached = true;
      // The rest runs untraced, at full speed.
      if (ptrace(PTRACE_DETACH, child, nullptr, 0) != 0 || waitpid(child, &status, 0) != child) break;
      run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      return run;
    }
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return run;
}

}  // namespace kov::test
