#include "platform/ui_x11/clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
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

}  // namespace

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
