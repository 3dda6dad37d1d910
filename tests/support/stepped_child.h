#pragma once

#include <sys/ptrace.h>
#include <sys/types.h>

#include <functional>

namespace kov::test {

struct SteppedRun {
  bool traced = false;     // false where this system lets no process trace another
  bool reached = false;    // whether the child made as many system calls
  bool succeeded = false;  // whether the work returned true
};

// Runs `work` in a forked child that this process traces, and runs `meet` while the child waits at the start of its
// `step`-th system call, counting from 1 at the start of `work`. So every moment of a piece of work can meet another
// process's doing, one run for each step, until a step is never reached. The child is killed if this process dies.
SteppedRun RunMeetingStep(const std::function<bool()>& work, int step, const std::function<void()>& meet);

// Runs `work` in a forked child that this process traces, and runs `meet` with the child's number and the system call
// at the start of every system call of `work`, while the child waits.
SteppedRun RunMeetingEveryCall(const std::function<bool()>& work,
                               const std::function<void(pid_t, const __ptrace_syscall_info&)>& meet);

}  // namespace kov::test
