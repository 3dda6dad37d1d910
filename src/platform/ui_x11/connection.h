#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <mutex>
#include <span>
#include <string_view>

namespace kov::pat::ui::x11 {

// A connection to the X server on which errors are harmless. Xlib's own handlers would end the process; ours ignore
// the errors of our connections and pass all others to the handlers that the application had installed.
class Connection {
 public:
  // The smallest request that a server must accept is 16384 bytes long, header included. SetProperty writes in pieces
  // of this many bytes, and a text of no more is written in one request.
  static constexpr size_t kBytesPerRequest = 16000;

  // Null for the display that DISPLAY names. Returns null when the server cannot be reached.
  static std::unique_ptr<Connection> Open(const char* displayName);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* Handle() const { return display_; }
  bool IsLost() const { return lost_; }
  // Xlib survives a lost connection only while its request buffer does not fill up. Whatever makes requests by the
  // hundred asks this before each: it empties the buffer in good time, and is false once the connection is lost.
  bool CanSend() const;

  Atom AtomNamed(const char* name) const { return XInternAtom(display_, name, False); }
  void SetProperty(::Window window, Atom property, Atom type, std::span<const unsigned long> values) const;
  void SetProperty(::Window window, Atom property, Atom type, std::string_view bytes) const;

 private:
  explicit Connection(Display* display);

  Display* display_;
  bool lost_ = false;
  mutable unsigned sendCount_ = 0;
};

// Xft shares tables between all connections without guarding them. Hold this around every call of it.
[[nodiscard]] std::unique_lock<std::mutex> LockXft();

}  // namespace kov::pat::ui::x11
