#include "platform/ui_x11/clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "host/api/utf8.h"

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

// Long enough for an owner that is busy, short enough for a user who waits for a paste. It applies to the answer and to
// each piece of a text that comes in pieces.
constexpr std::chrono::milliseconds kAnswerTime{3000};
// What a paste may take as a whole, however an owner paces its pieces. A local owner hands 16 MiB over in well under a
// second; this leaves room for a busy machine.
constexpr std::chrono::milliseconds kWholePasteTime{10'000};
// How long a transfer that was given up or refused is taken to its end in the background. Many owners wait for every
// piece to be taken, and serve no other request meanwhile.
constexpr std::chrono::milliseconds kDrainTime{10'000};
// Far more than a line of text ever needs. A longer text is refused, so that an owner cannot fill the memory.
constexpr size_t kMostBytes = size_t{16} << 20;
constexpr long kLongsPerRead = 1L << 20;
constexpr int kByteFormat = 8;

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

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

// The length of the well-formed UTF-8 character at the start of `bytes`, or 0.
size_t Utf8CharacterLength(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  if (lead < 0x80) return 1;
  if (IsUtf8Continuation(bytes.front()) || lead >= 0xF8) return 0;
  const size_t tail = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  if (bytes.size() <= tail) return 0;
  constexpr unsigned kLeadPayloads[] = {0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = lead & kLeadPayloads[tail];
  for (size_t i = 1; i <= tail; ++i) {
    if (!IsUtf8Continuation(bytes[i])) return 0;
    code = code << 6 | (bytes[i] & 0x3F);
  }
  return IsUnicodeScalar(code) && Utf8TailLength(code) == tail ? tail + 1 : 0;
}

// Latin-1 is the first 256 code points of Unicode.
void AppendLatin1(std::string& utf8, char byte) {
  const auto code = static_cast<unsigned char>(byte);
  if (code < 0x80) return utf8.push_back(byte);
  utf8.push_back(static_cast<char>(0xC0 | code >> 6));
  utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

// The number of bytes at the start of `bytes` that are well-formed UTF-8.
size_t Utf8Prefix(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t length = Utf8CharacterLength(bytes.substr(at));
    if (length == 0) break;
    at += length;
  }
  return at;
}

// STRING is Latin-1, as X defines it. A text said to be UTF-8 keeps its well-formed characters, and its other bytes
// are taken as Latin-1 too, which is what they most often are.
std::string ToUtf8(std::string bytes, bool latin1) {
  const size_t wellFormed = latin1 ? 0 : Utf8Prefix(bytes);
  if (wellFormed == bytes.size()) return bytes;
  std::string text = bytes.substr(0, wellFormed);
  for (std::string_view rest = std::string_view(bytes).substr(wellFormed); !rest.empty();) {
    const size_t length = latin1 ? 0 : Utf8CharacterLength(rest);
    if (length > 0) {
      text.append(rest.substr(0, length));
      rest.remove_prefix(length);
    } else {
      AppendLatin1(text, rest.front());
      rest.remove_prefix(1);
    }
  }
  return text;
}

// Whether the property got a new value before the deadline. Other events are dropped.
bool WaitForNewValue(const Connection& connection, Atom property, Deadline deadline) {
  Display* display = connection.Handle();
  while (!connection.IsLost()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (XPending(display) == 0) {
      pollfd socket{ConnectionNumber(display), POLLIN, 0};
      if (left.count() <= 0 || poll(&socket, 1, static_cast<int>(left.count())) == 0) return false;
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == PropertyNotify && event.xproperty.atom == property && event.xproperty.state == PropertyNewValue) {
      return true;
    }
  }
  return false;
}

// The number of bytes in a property, which stays; nothing when there is none.
std::optional<unsigned long> PropertySize(Display* display, ::Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long size = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &size, &data);
  if (data != nullptr) XFree(data);
  return type == None ? std::nullopt : std::optional(size);
}

// Deletes each piece until the empty one that ends the text, so that the owner finishes the transfer, but only for a
// while: an owner that dawdles is left to notice that the window has gone.
void Drain(const Connection& connection, ::Window window, Atom property) {
  Display* display = connection.Handle();
  const Deadline end = Clock::now() + kDrainTime;
  XDeleteProperty(display, window, property);  // a refused piece is still there
  XFlush(display);
  while (WaitForNewValue(connection, property, std::min(Clock::now() + kAnswerTime, end))) {
    const std::optional<unsigned long> size = PropertySize(display, window, property);
    XDeleteProperty(display, window, property);
    XFlush(display);
    if (size == 0UL) return;
  }
}

// One request for the clipboard's text, on a connection of its own, while the dialogs wait.
class Paste {
 public:
  Paste(std::unique_ptr<Connection> connection, const PasteWatch& watch)
      : connection_(std::move(connection)),
        display_(connection_->Handle()),
        watch_(watch),
        wholeDeadline_(Clock::now() + kWholePasteTime),
        utf8_(connection_->AtomNamed("UTF8_STRING")),
        property_(connection_->AtomNamed("KOVPAT_PASTED_TEXT")),
        window_(XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0)) {
    XSelectInput(display_, window_, PropertyChangeMask);  // before the owner can write a piece
  }

  ~Paste() {
    if (inPieces_ && !connection_->IsLost()) DrainInTheBackground();
  }

  Paste(const Paste&) = delete;
  Paste& operator=(const Paste&) = delete;

  // An owner that offers no UTF-8 is asked for Latin-1.
  std::optional<std::string> Take() {
    for (const Atom format : {utf8_, XA_STRING}) {
      const std::optional<Atom> answer = Ask(format);
      if (!answer) return std::nullopt;
      if (*answer != None) return Read(*answer);
    }
    return std::nullopt;
  }

 private:
  // The property that holds the answer, None when the owner has no text in this format, or nothing when there was no
  // answer in time.
  std::optional<Atom> Ask(Atom format) {
    XConvertSelection(display_, connection_->AtomNamed("CLIPBOARD"), format, property_, window_, CurrentTime);
    XFlush(display_);
    const std::optional<XEvent> answer = NextEventOf([](const XEvent& event) { return event.type == SelectionNotify; });
    if (!answer) return std::nullopt;
    return answer->xselection.property;
  }

  std::optional<std::string> Read(Atom property) {
    std::optional<PropertyValue> value = TakeProperty(display_, window_, property, kMostBytes);
    if (value && value->type == connection_->AtomNamed("INCR")) {
      inPieces_ = true;
      return TakePieces(property);
    }
    return TextOf(std::move(value));
  }

  std::optional<std::string> TextOf(std::optional<PropertyValue> value) const {
    if (!value || (value->type != utf8_ && value->type != XA_STRING) || value->format != kByteFormat) {
      return std::nullopt;
    }
    return ToUtf8(std::move(value->bytes), value->type == XA_STRING);
  }

  // The owner writes each piece once the last one has been deleted, and ends with an empty one.
  std::optional<std::string> TakePieces(Atom property) {
    PropertyValue text{.format = kByteFormat};
    const auto isNewPiece = [&](const XEvent& event) {
      return event.type == PropertyNotify && event.xproperty.atom == property &&
             event.xproperty.state == PropertyNewValue;
    };
    while (NextEventOf(isNewPiece)) {
      std::optional<PropertyValue> piece = TakeProperty(display_, window_, property, kMostBytes - text.bytes.size());
      if (!piece || piece->format != kByteFormat) return std::nullopt;
      if (piece->bytes.empty()) {
        inPieces_ = false;
        return TextOf(std::move(text));
      }
      text.type = piece->type;
      text.bytes += piece->bytes;
    }
    return std::nullopt;
  }

  // Waits for the next event of the window that `wanted` accepts, and drops the others.
  template <typename Wanted>
  std::optional<XEvent> NextEventOf(const Wanted& wanted) {
    const Deadline deadline = std::min(Clock::now() + kAnswerTime, wholeDeadline_);
    while (WaitForEvent(deadline)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.xany.window == window_ && wanted(event)) return event;
    }
    return std::nullopt;
  }

  // Whether an event came before the deadline while the user still waited.
  bool WaitForEvent(Deadline deadline) {
    while (!connection_->IsLost() && !UserHasGivenUp()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      if (XPending(display_) > 0) return true;
      std::array sockets{pollfd{ConnectionNumber(display_), POLLIN, 0},
                         pollfd{ConnectionNumber(watch_.dialogs.Handle()), POLLIN, 0}};
      poll(sockets.data(), sockets.size(), static_cast<int>(left.count()));
    }
    return false;
  }

  // Reads what has come for the dialogs, and looks through it without taking it, for the dialogs to handle next.
  bool UserHasGivenUp() const {
    Display* dialogs = watch_.dialogs.Handle();
    XEventsQueued(dialogs, QueuedAfterReading);
    if (watch_.dialogs.IsLost()) return true;
    struct Search {
      const PasteWatch* watch;
      bool found;
    } search{&watch_, false};
    const auto lookAt = [](Display*, XEvent* event, XPointer searching) -> Bool {
      auto& underWay = *reinterpret_cast<Search*>(searching);
      underWay.found = underWay.found || underWay.watch->endsTheWait(*event);
      return False;
    };
    XEvent none;
    XCheckIfEvent(dialogs, &none, lookAt, reinterpret_cast<XPointer>(&search));
    return search.found;
  }

  void DrainInTheBackground() {
    try {
      std::thread([connection = std::move(connection_), window = window_, property = property_] {
        Drain(*connection, window, property);
      }).detach();
    } catch (const std::system_error&) {
      // The connection closes here, and takes the window with it: an owner that watches for that ends the transfer.
    }
  }

  std::unique_ptr<Connection> connection_;
  Display* display_;
  const PasteWatch& watch_;
  Deadline wholeDeadline_;
  Atom utf8_;
  Atom property_;
  ::Window window_;
  bool inPieces_ = false;  // a transfer in pieces has begun and not ended
};

}  // namespace

std::optional<std::string> ReadClipboardText(const PasteWatch& watch) {
  std::unique_ptr<Connection> connection = Connection::Open(DisplayString(watch.dialogs.Handle()));
  if (!connection) return std::nullopt;
  return Paste(std::move(connection), watch).Take();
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
