#include "platform/ui_x11/clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui_x11/connection.h"

namespace kov::pat::ui::x11 {
namespace {

class ClipboardOwner {
 public:
  ClipboardOwner(std::unique_ptr<Connection> connection, std::string text)
      : connection_(std::move(connection)),
        display_(connection_->Handle()),
        text_(std::move(text)),
        targets_(connection_->AtomNamed("TARGETS")),
        utf8_(connection_->AtomNamed("UTF8_STRING")),
        mimeType_(connection_->AtomNamed("text/plain;charset=utf-8")) {}

  bool TakeClipboard() {
    const Atom clipboard = connection_->AtomNamed("CLIPBOARD");
    const ::Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, clipboard, window, CurrentTime);
    return XGetSelectionOwner(display_, clipboard) == window;
  }

  void ServeUntilReplaced() {
    while (WaitForEvent()) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == SelectionClear) return;
      if (event.type == SelectionRequest) Answer(event.xselectionrequest);
    }
  }

 private:
  bool WaitForEvent() {
    while (XPending(display_) == 0 && !connection_->IsLost()) {
      pollfd socket{ConnectionNumber(display_), POLLIN, 0};
      poll(&socket, 1, -1);
    }
    return !connection_->IsLost();
  }

  // STRING means Latin-1, which agrees with UTF-8 for ASCII only.
  std::vector<Atom> TextFormats() const {
    std::vector<Atom> formats{utf8_, mimeType_};
    if (std::ranges::all_of(text_, [](char byte) { return byte >= 0; })) formats.push_back(XA_STRING);
    return formats;
  }

  bool Deliver(::Window requestor, Atom target, Atom property) {
    std::vector<Atom> formats = TextFormats();
    if (target == targets_) {
      formats.push_back(targets_);
      connection_->SetProperty(requestor, property, XA_ATOM, formats);
      return true;
    }
    if (std::ranges::find(formats, target) == formats.end()) return false;
    connection_->SetProperty(requestor, property, target, text_);
    return true;
  }

  void Answer(const XSelectionRequestEvent& request) {
    const Atom property = request.property != None ? request.property : request.target;
    XEvent reply{};
    reply.xselection = {.type = SelectionNotify,
                        .requestor = request.requestor,
                        .selection = request.selection,
                        .target = request.target,
                        .property = Deliver(request.requestor, request.target, property) ? property : None,
                        .time = request.time};
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  }

  std::unique_ptr<Connection> connection_;
  Display* display_;
  std::string text_;
  Atom targets_;
  Atom utf8_;
  Atom mimeType_;
};

// Long enough for an owner that is busy, short enough for a user who waits for a paste.
constexpr std::chrono::milliseconds kAnswerTime{3000};
// More than a line of text ever needs. Owners hand larger texts over in pieces, which we do not ask for.
constexpr long kMostBytes = 1L << 20;
constexpr int kByteFormat = 8;

// Whether an event came before the deadline.
bool WaitForEvent(const Connection& connection, std::chrono::steady_clock::time_point deadline) {
  Display* display = connection.Handle();
  while (XPending(display) == 0 && !connection.IsLost()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&socket, 1, static_cast<int>(left.count())) == 0) return false;
  }
  return !connection.IsLost();
}

std::optional<std::string> TakeProperty(Display* display, ::Window window, Atom property, Atom wanted) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display, window, property, 0, kMostBytes / 4, True, AnyPropertyType, &type,
                                       &format, &count, &left, &data) == Success;
  std::optional<std::string> text;
  if (read && type == wanted && format == kByteFormat) text.emplace(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return text;
}

}  // namespace

std::optional<std::string> ReadClipboardText(const char* displayName) {
  const std::unique_ptr<Connection> connection = Connection::Open(displayName);
  if (!connection) return std::nullopt;
  Display* display = connection->Handle();
  const Atom utf8 = connection->AtomNamed("UTF8_STRING");
  const Atom property = connection->AtomNamed("KOVPAT_PASTED_TEXT");
  const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(display, connection->AtomNamed("CLIPBOARD"), utf8, property, window, CurrentTime);
  XFlush(display);
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
  while (WaitForEvent(*connection, deadline)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != SelectionNotify || event.xselection.requestor != window) continue;
    if (event.xselection.property == None) return std::nullopt;
    return TakeProperty(display, window, event.xselection.property, utf8);
  }
  return std::nullopt;  // the window goes with the connection
}

bool OfferClipboardText(const char* displayName, const std::string& utf8) {
  std::unique_ptr<Connection> connection = Connection::Open(displayName);
  if (!connection) return false;
  auto owner = std::make_unique<ClipboardOwner>(std::move(connection), utf8);
  if (!owner->TakeClipboard()) return false;
  try {
    std::thread([owner = std::move(owner)] { owner->ServeUntilReplaced(); }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace kov::pat::ui::x11
