#include "host/runtime/thread_state.h"

#include <cstddef>
#include <memory>
#include <new>

namespace kov::host {
namespace {

alignas(ThreadState) thread_local std::byte storage[sizeof(ThreadState)];
thread_local ThreadState* current = nullptr;

// Gives the texts back when the thread ends, but leaves a valid state behind for later destructors.
struct StateReleaser {
  ~StateReleaser() {
    std::destroy_at(current);
    current = new (storage) ThreadState;
  }
};

}  // namespace

ThreadState& ThisThread() {
  if (current == nullptr) [[unlikely]] {
    current = new (storage) ThreadState;
    thread_local const StateReleaser releaser;
  }
  return *current;
}

}  // namespace kov::host
