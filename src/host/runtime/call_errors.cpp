/*
 * Keeps one error per thread and tells the application about it once the outermost call is over.
 * BeginCall and EndCall must be paired, since they count the nesting depth that decides when the
 * error is cleared and announced. HostReportError records into the same thread state, while the
 * callback is shared by all threads behind a mutex. CallState lets a caller set the error aside
 * and put it back.
 */
#include "host/runtime/call_errors.h"

#include <mutex>
#include <new>
#include <utility>

#include "host/api/calls.h"
#include "host/api/settings.h"
#include "host/api/utf8.h"
#include "host/runtime/thread_state.h"

namespace kov::host {
namespace {

struct ErrorCallback {
  KovErrorCallback function = nullptr;
  void* userData = nullptr;
};

std::mutex callbackMutex;
ErrorCallback errorCallback;

// Copies function and user data under one lock, so they belong together. The lock is released
// before the callback runs, which may thus set another callback without a deadlock.
ErrorCallback CurrentCallback() {
  const std::lock_guard lock(callbackMutex);
  return errorCallback;
}

void Clear(ErrorReport& error) {
  error.code = ErrorCode::kNone;
  error.title.clear();
  error.message.clear();
}

// Out of memory, the code alone has to do.
void Record(ErrorReport& error, ErrorCode code, const wchar_t* title, const wchar_t* message) {
  try {
    error = {code, title != nullptr ? title : L"", message != nullptr ? message : L""};
  } catch (const std::bad_alloc&) {
    Clear(error);
    error.code = code;
  }
}

// A space is added only between two non-empty parts. Without memory for the text, it is empty.
std::string Describe(const ErrorReport& error) {
  try {
    const bool hasBoth = !error.title.empty() && !error.message.empty();
    return EncodeUtf8(error.title + (hasBoth ? L" " : L"") + error.message);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// The callback may make calls of its own. They neither replace the error nor lead to the callback again.
void AnnounceError(ThreadState& thread) {
  if (thread.error.code == ErrorCode::kNone || thread.insideErrorCallback || thread.switchedErrorPrintingOff) return;
  const ErrorCallback callback = CurrentCallback();
  if (callback.function == nullptr) return;

  const CallStateScope keepError;
  // A local text leaves the pointer that ErrorText handed out valid; the callback's pointer lasts
  // only until it returns.
  const std::string text = Describe(thread.error);
  thread.insideErrorCallback = true;
  callback.function(static_cast<int64_t>(thread.error.code), text.c_str(), callback.userData);
  thread.insideErrorCallback = false;
}

}  // namespace

void BeginCall() {
  ThreadState& thread = ThisThread();
  if (thread.callDepth++ == 0) Clear(thread.error);
}

void EndCall() {
  ThreadState& thread = ThisThread();
  // An EndCall too many is ignored, so the depth cannot become negative. The depth is already zero
  // when the callback runs, so calls it makes count as outermost and would clear the error if
  // AnnounceError did not keep it.
  if (thread.callDepth > 0 && --thread.callDepth == 0) AnnounceError(thread);
}

void SetErrorCallback(KovErrorCallback callback, void* userData) {
  const std::lock_guard lock(callbackMutex);
  errorCallback = {callback, userData};
}

const char* ErrorText() {
  ThreadState& thread = ThisThread();
  // Assigns only a changed text, because assignment could invalidate the pointer returned earlier.
  if (std::string text = Describe(thread.error); text != thread.errorText) thread.errorText = std::move(text);
  return thread.errorText.c_str();
}

}  // namespace kov::host

namespace kov {

void HostReportError(ErrorCode code, const wchar_t* title, const wchar_t* message) {
  host::ThreadState& thread = host::ThisThread();
  if (code == ErrorCode::kNone) {
    host::Clear(thread.error);
  } else if (thread.callDepth == 0) {
    host::Record(thread.error, code, title, message);
    host::AnnounceError(thread);
  } else if (thread.error.code == ErrorCode::kNone) {
    host::Record(thread.error, code, title, message);
  }
}

const ErrorReport& HostLastError() { return host::ThisThread().error; }

int64_t HostAppFlagInquire(AppFlag flag) {
  if (flag == AppFlag::kStopRequested) return HostAppInquire(AppItem::kStopRequested);
  return static_cast<int64_t>(HostLastError().code);
}

void HostInquire(CallState& saved) {
  const ErrorReport& error = HostLastError();
  host::Record(saved.error, error.code, error.title.c_str(), error.message.c_str());
}

// Puts the saved error back without announcing it, whatever the depth.
void HostControl(CallState&& saved) { host::ThisThread().error = std::move(saved.error); }

}  // namespace kov
