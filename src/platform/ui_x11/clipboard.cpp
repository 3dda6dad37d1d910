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

// How long an owner that something else has replaced waits for a requestor to take the next piece of a text.
constexpr int kStalledTransferMilliseconds = 10'000;

class ClipboardOwner {
 public:
  ClipboardOwner(std::unique_ptr<Connection> connection, std::string text)
      : connection_(std::move(connection)),
        display_(connection_->Handle()),
        text_(std::move(text)),
        targets_(connection_->AtomNamed("TARGETS")),
        utf8_(connection_->AtomNamed("UTF8_STRING")),
        mimeType_(connection_->AtomNamed("text/plain;charset=utf-8")),
        incremental_(connection_->AtomNamed("INCR")) {}

  bool TakeClipboard() {
    const Atom clipboard = connection_->AtomNamed("CLIPBOARD");
    const ::Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, clipboard, window, CurrentTime);
    return XGetSelectionOwner(display_, clipboard) == window;
  }

  // Once replaced, it still finishes the texts that it is handing over in pieces.
  void ServeUntilReplaced() {
    while (WaitForEvent()) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == SelectionClear) replaced_ = true;
      if (event.type == SelectionRequest) Answer(event.xselectionrequest);
      if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
        SendNextPiece(event.xproperty.window, event.xproperty.atom);
      }
      if (event.type == DestroyNotify) Forget(event.xdestroywindow.window);
      if (replaced_ && transfers_.empty()) return;
    }
  }

 private:
  // A text handed over in pieces, each of which the requestor takes by deleting the property.
  struct Transfer {
    ::Window requestor;
    Atom property;
    Atom type;
    size_t sent;
  };

  bool WaitForEvent() {
    while (XPending(display_) == 0 && !connection_->IsLost()) {
      pollfd socket{ConnectionNumber(display_), POLLIN, 0};
      if (poll(&socket, 1, replaced_ ? kStalledTransferMilliseconds : -1) == 0) return false;
    }
    return !connection_->IsLost();
  }

  // STRING means Latin-1, which agrees with UTF-8 for ASCII only.
  std::vector<Atom> TextFormats() const {
    std::vector<Atom> formats{utf8_, mimeType_};
    if (std::ranges::all_of(text_, [](char byte) { return byte >= 0; })) formats.push_back(XA_STRING);
    return formats;
  }

  // A request of the core protocol holds at most 256 KiB. A longer text goes in pieces, as requestors expect.
  bool FitsOneRequest() const {
    constexpr size_t kHeaderBytes = 24;
    return text_.size() + kHeaderBytes <= static_cast<size_t>(XMaxRequestSize(display_)) * 4;
  }

  bool Deliver(::Window requestor, Atom target, Atom property) {
    std::vector<Atom> formats = TextFormats();
    if (target == targets_) {
      formats.push_back(targets_);
      connection_->SetProperty(requestor, property, XA_ATOM, formats);
      return true;
    }
    if (std::ranges::find(formats, target) == formats.end()) return false;
    if (FitsOneRequest()) {
      connection_->SetProperty(requestor, property, target, text_);
      return true;
    }
    std::erase_if(transfers_, [&](const Transfer& transfer) { return IsFor(transfer, requestor, property); });
    transfers_.push_back({requestor, property, target, 0});
    XSelectInput(display_, requestor, PropertyChangeMask | StructureNotifyMask);
    const unsigned long size = text_.size();  // a lower bound, as the protocol allows, where it exceeds 32 bits
    connection_->SetProperty(requestor, property, incremental_, std::span(&size, 1));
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

  // Each piece goes in one request, so that the requestor never sees part of one. An empty piece ends the text.
  void SendNextPiece(::Window requestor, Atom property) {
    const auto transfer = std::ranges::find_if(
        transfers_, [&](const Transfer& candidate) { return IsFor(candidate, requestor, property); });
    if (transfer == transfers_.end()) return;
    const std::string_view piece = std::string_view(text_).substr(transfer->sent, Connection::kBytesPerRequest);
    connection_->SetProperty(requestor, property, transfer->type, piece);
    transfer->sent += piece.size();
    if (piece.empty()) {
      transfers_.erase(transfer);
      const bool more =
          std::ranges::any_of(transfers_, [&](const Transfer& other) { return other.requestor == requestor; });
      if (!more) XSelectInput(display_, requestor, NoEventMask);
    }
  }

  void Forget(::Window requestor) {
    std::erase_if(transfers_, [&](const Transfer& transfer) { return transfer.requestor == requestor; });
  }

  static bool IsFor(const Transfer& transfer, ::Window requestor, Atom property) {
    return transfer.requestor == requestor && transfer.property == property;
  }

  std::unique_ptr<Connection> connection_;
  Display* display_;
  std::string text_;
  Atom targets_;
  Atom utf8_;
  Atom mimeType_;
  Atom incremental_;
  std::vector<Transfer> transfers_;
  bool replaced_ = false;
};

// Long enough for an owner that is busy, short enough for a user who waits for a paste. It applies to each piece of a
// text that comes in pieces.
constexpr std::chrono::milliseconds kAnswerTime{3000};
// Far more than a line of text ever needs. A longer text is refused, so that an owner cannot fill the memory.
constexpr size_t kMostBytes = size_t{16} << 20;
constexpr long kLongsPerRead = 1L << 20;
constexpr int kByteFormat = 8;

using Deadline = std::chrono::steady_clock::time_point;

// Whether an event came before the deadline.
bool WaitForEvent(const Connection& connection, Deadline deadline) {
  Display* display = connection.Handle();
  while (XPending(display) == 0 && !connection.IsLost()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&socket, 1, static_cast<int>(left.count())) == 0) return false;
  }
  return !connection.IsLost();
}

// Waits for the next event of `window` that `wanted` accepts, and drops the others.
template <typename Wanted>
std::optional<XEvent> NextEventOf(const Connection& connection, ::Window window, const Wanted& wanted) {
  const Deadline deadline = std::chrono::steady_clock::now() + kAnswerTime;
  while (WaitForEvent(connection, deadline)) {
    XEvent event;
    XNextEvent(connection.Handle(), &event);
    if (event.xany.window == window && wanted(event)) return event;
  }
  return std::nullopt;
}

// Only the bytes of a property of 8-bit items are kept; of others, only the type matters here.
struct PropertyValue {
  Atom type = None;
  int format = 0;
  std::string bytes;
};

// Reads a whole property and deletes it. The server deletes it with the read that reaches its end, so that an owner
// that waits for the deletion cannot change it halfway through. Nothing when it holds more than `room` bytes.
std::optional<PropertyValue> TakeProperty(Display* display, ::Window window, Atom property, size_t room) {
  PropertyValue value;
  size_t read = 0;
  unsigned long left = 0;
  do {
    unsigned long count = 0;
    unsigned char* data = nullptr;
    const long offset = static_cast<long>(read / 4);
    if (XGetWindowProperty(display, window, property, offset, kLongsPerRead, True, AnyPropertyType, &value.type,
                           &value.format, &count, &left, &data) != Success) {
      return std::nullopt;
    }
    read += count * static_cast<size_t>(value.format) / kByteFormat;
    if (read <= room && value.format == kByteFormat && data != nullptr) {
      value.bytes.append(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (read > room) return std::nullopt;
  } while (left > 0);
  return value;
}

std::optional<std::string> TextOf(std::optional<PropertyValue> value, Atom utf8) {
  if (!value || value->type != utf8 || value->format != kByteFormat) return std::nullopt;
  return std::move(value->bytes);
}

// The owner writes each piece once the last one has been deleted, and ends with an empty one.
std::optional<std::string> TakePieces(const Connection& connection, ::Window window, Atom property, Atom utf8) {
  std::string text;
  const auto isNewPiece = [&](const XEvent& event) {
    return event.type == PropertyNotify && event.xproperty.atom == property &&
           event.xproperty.state == PropertyNewValue;
  };
  while (NextEventOf(connection, window, isNewPiece)) {
    std::optional<std::string> piece =
        TextOf(TakeProperty(connection.Handle(), window, property, kMostBytes - text.size()), utf8);
    if (!piece) return std::nullopt;
    if (piece->empty()) return text;
    text += *piece;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadClipboardText(const char* displayName) {
  const std::unique_ptr<Connection> connection = Connection::Open(displayName);
  if (!connection) return std::nullopt;
  Display* display = connection->Handle();
  const Atom utf8 = connection->AtomNamed("UTF8_STRING");
  const Atom property = connection->AtomNamed("KOVPAT_PASTED_TEXT");
  const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, window, PropertyChangeMask);  // before the owner can write a piece
  XConvertSelection(display, connection->AtomNamed("CLIPBOARD"), utf8, property, window, CurrentTime);
  XFlush(display);
  const std::optional<XEvent> answer =
      NextEventOf(*connection, window, [](const XEvent& event) { return event.type == SelectionNotify; });
  if (!answer || answer->xselection.property == None) return std::nullopt;
  std::optional<PropertyValue> value = TakeProperty(display, window, answer->xselection.property, kMostBytes);
  if (value && value->type == connection->AtomNamed("INCR")) {
    return TakePieces(*connection, window, answer->xselection.property, utf8);
  }
  return TextOf(std::move(value), utf8);  // the window goes with the connection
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
