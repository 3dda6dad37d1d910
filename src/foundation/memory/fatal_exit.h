// Running out of the module's own memory is never an error code: it ends the process with a message.
#pragma once

#include <new>
#include <utility>

namespace kov::pat {

inline constexpr wchar_t kFatalMemoryTitle[] = L"Fatal memory error.";
inline constexpr wchar_t kHeapExhaustedText[] = L"Not enough heap memory to process.";
// For a host buffer that the module cannot do without.
inline constexpr wchar_t kBufferExhaustedText[] = L"Not enough buffer memory to process.";

// Called on whichever thread ran out of memory, so it should not allocate.
using FatalMessageSink = void (*)(const wchar_t* text, const wchar_t* title);

// Null selects the default sink, which writes to stderr. Returns the sink that was set before.
FatalMessageSink SetFatalMessageSink(FatalMessageSink sink);

void ShowFatalMessage(const wchar_t* text, const wchar_t* title);

// Show the message and end the process with exit code 1. No destructor runs, as other threads may still be at work.
[[noreturn]] void FatalExitWithMessage(const wchar_t* text);
[[noreturn]] void FatalMemoryExit();

// Runs work that uses standard containers where no exception may pass: in an export, or on a worker.
template <typename Work>
decltype(auto) ExitOnExhaustedMemory(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    FatalMemoryExit();
  }
}

}  // namespace kov::pat
