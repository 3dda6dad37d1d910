#include "platform/ui_x11/connection.h"

#include <algorithm>
#include <vector>

namespace kov::pat::ui::x11 {
namespace {

constexpr unsigned kSendsPerFlush = 16;
constexpr int kByteFormat = 8;
constexpr int kLongFormat = 32;

class ErrorHandlers {
 public:
  // Never destroyed, because the clipboard's thread may still run while the process ends.
  static ErrorHandlers& Instance() {
    static auto* instance = new ErrorHandlers;
    return *instance;
  }

  void Adopt(Display* display) {
    const std::lock_guard lock(mutex_);
    ours_.push_back(display);
  }

  // The address may already have been adopted again, so only one entry goes.
  void Disown(const Display* display) {
    const std::lock_guard lock(mutex_);
    ours_.erase(std::ranges::find(ours_, display));
  }

 private:
  ErrorHandlers() : previousError_(XSetErrorHandler(OnError)), previousLoss_(XSetIOErrorHandler(OnLoss)) {}

  bool IsOurs(Display* display) {
    const std::lock_guard lock(mutex_);
    return std::ranges::find(ours_, display) != ours_.end();
  }

  static int OnError(Display* display, XErrorEvent* error) {
    return Instance().IsOurs(display) ? 0 : Instance().previousError_(display, error);
  }

  static int OnLoss(Display* display) { return Instance().IsOurs(display) ? 0 : Instance().previousLoss_(display); }

  XErrorHandler previousError_;
  XIOErrorHandler previousLoss_;
  std::mutex mutex_;
  std::vector<Display*> ours_;
};

}  // namespace

std::unique_ptr<Connection> Connection::Open(const char* displayName) {
  [[maybe_unused]] static const int kThreadsInitialised = XInitThreads();
  Display* display = XOpenDisplay(displayName);
  return std::unique_ptr<Connection>(display == nullptr ? nullptr : new Connection(display));
}

// Once the handler of a lost connection returns, as Xlib allows, the call that found the loss returns too; Xlib 1.8.4
// unlocks the connection's lock before it calls the handler and again on the way out. Each connection serves one
// thread only, so that lets no other thread in.
Connection::Connection(Display* display) : display_(display) {
  ErrorHandlers::Instance().Adopt(display_);
  XSetIOErrorExitHandler(
      display_, [](Display*, void* self) { static_cast<Connection*>(self)->lost_ = true; }, this);
}

Connection::~Connection() {
  {
    const auto lock = LockXft();  // closing runs Xft's clean-up for the connection
    XCloseDisplay(display_);
  }
  ErrorHandlers::Instance().Disown(display_);
}

bool Connection::CanSend() const {
  if (++sendCount_ % kSendsPerFlush == 0) XFlush(display_);
  return !lost_;
}

void Connection::SetProperty(::Window window, Atom property, Atom type, std::span<const unsigned long> values) const {
  XChangeProperty(display_, window, property, type, kLongFormat, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void Connection::SetProperty(::Window window, Atom property, Atom type, std::string_view bytes) const {
  for (int mode = PropModeReplace; mode == PropModeReplace || !bytes.empty(); mode = PropModeAppend) {
    XFlush(display_);  // so that the chunk cannot fill the request buffer
    if (lost_) return;
    const std::string_view chunk = bytes.substr(0, kBytesPerRequest);
    XChangeProperty(display_, window, property, type, kByteFormat, mode,
                    reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<int>(chunk.size()));
    bytes.remove_prefix(chunk.size());
  }
}

std::unique_lock<std::mutex> LockXft() {
  static std::mutex mutex;
  return std::unique_lock(mutex);
}

}  // namespace kov::pat::ui::x11
