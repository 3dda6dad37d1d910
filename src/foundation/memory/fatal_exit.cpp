#include "foundation/memory/fatal_exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kov::pat {
namespace {

constexpr int kFatalExitCode = 1;

std::atomic<FatalMessageSink> installedSink{nullptr};

}  // namespace

FatalMessageSink SetFatalMessageSink(FatalMessageSink sink) { return installedSink.exchange(sink); }

void ShowFatalMessage(const wchar_t* text, const wchar_t* title) {
  if (const FatalMessageSink sink = installedSink.load()) {
    sink(text, title);
    return;
  }
  std::fprintf(stderr, "%ls %ls\n", title, text);
  std::fflush(stderr);
}

void FatalExitWithMessage(const wchar_t* text) {
  ShowFatalMessage(text, kFatalMemoryTitle);
  std::_Exit(kFatalExitCode);
}

void FatalMemoryExit() { FatalExitWithMessage(kHeapExhaustedText); }

}  // namespace kov::pat
