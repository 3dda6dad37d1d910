#pragma once

#include <linux/audit.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "support/system_call_filter.h"

namespace kov::test {

// Makes the process's file systems behave as a network share whose lock service does not answer: from now on every
// flock() fails with ENOLCK. It cannot be undone, so it is meant for a forked child.
inline bool RefuseFileLocks() {
  constexpr uint32_t kRefusal = SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA);
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, kRefusal),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return FilterSystemCalls(program);
}

}  // namespace kov::test
