#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "support/system_call_filter.h"

namespace kov::test {

// Makes the process's file systems behave as those that hold no file without a name, such as a memory stick or a
// network share: from now on every open() with O_TMPFILE fails with EOPNOTSUPP. It cannot be undone, so it is meant
// for a forked child.
inline bool RefuseUnnamedFiles() {
  // O_TMPFILE includes O_DIRECTORY, which a plain opening of a folder has too.
  constexpr uint32_t kUnnamedBit = __O_TMPFILE & ~O_DIRECTORY;
  constexpr uint32_t kRefusal = SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA);
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 8),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 2, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),  // the flags of openat
      BPF_STMT(BPF_JMP | BPF_JA, 1),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),  // the flags of open
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, kRefusal),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return FilterSystemCalls(program);
}

}  // namespace kov::test
