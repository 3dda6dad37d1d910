// The window layer's backend for the X Window System, and the plug-in's one export.
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/ui/backend.h"
#include "platform/ui_x11/clipboard.h"
#include "platform/ui_x11/pipe_signal_block.h"
#include "platform/ui_x11/x11_surface.h"

namespace kov::pat::ui::x11 {
namespace {

constexpr int kFontPixelSize = 11;
constexpr int kHighestDpi = 960;
constexpr int kTickMilliseconds = 50;

// The resolution that the user has set for text. The screen's size in millimetres is too often invented.
int ReadDpi(Display* display) {
  int dpi = kStandardDpi;
  if (const char* text = XGetDefault(display, "Xft", "dpi")) std::from_chars(text, text + std::strlen(text), dpi);
  return std::clamp(dpi, kStandardDpi, kHighestDpi);
}

class X11Backend final : public Backend {
 public:
  explicit X11Backend(std::unique_ptr<Connection> connection)
      : connection_(std::move(connection)),
        display_(connection_->Handle()),
        dpi_(ReadDpi(display_)),
        font_(TextFont::Open(*connection_, kFontPixelSize * dpi_ / kStandardDpi)),
        wakeUp_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        inputMethod_(InputMethod::Open(display_)) {}

  ~X11Backend() override {
    if (wakeUp_ >= 0) close(wakeUp_);
  }

  bool IsUsable() const {
    return font_ && wakeUp_ >= 0 && DefaultVisual(display_, DefaultScreen(display_))->c_class == TrueColor;
  }

  int Dpi() const override { return dpi_; }
  int LineHeight() const override { return font_->LineHeight(); }
  int64_t TextWidth(std::wstring_view text) const override { return font_->Width(text); }
  bool NeedsLayout(std::wstring_view text) const override { return TextFont::NeedsLayout(text); }
  LineLayout LayOut(std::wstring_view text) const override { return font_->LayOut(text); }

  std::unique_ptr<Surface> OpenSurface(Surface* owner) override {
    return std::make_unique<X11Surface>(*connection_, *font_, surfaces_, static_cast<X11Surface*>(owner),
                                        inputMethod_.get());
  }

  Event NextEvent(Wait wait) override {
    const Event waiting = TakeEvent();
    if (waiting.type != EventType::kNone || wait == Wait::kNever) return waiting;
    std::array sources{pollfd{ConnectionNumber(display_), POLLIN, 0}, pollfd{wakeUp_, POLLIN, 0}};
    if (poll(sources.data(), sources.size(), wait == Wait::kOneTick ? kTickMilliseconds : -1) == 0) {
      return {EventType::kTick};
    }
    eventfd_t wakeUps = 0;
    eventfd_read(wakeUp_, &wakeUps);
    return TakeEvent();
  }

  void Wake() override { eventfd_write(wakeUp_, 1); }

  void Bell() override {
    XBell(display_, 0);
    XFlush(display_);
  }

  // Once the clipboard holds this text, no paste may bring what it held before.
  bool SetClipboardText(const std::string& utf8) override {
    const bool offered = OfferClipboardText(DisplayString(display_), utf8);
    if (offered) {
      eventCameDuringPaste_ = false;
      eventsFromDuringPaste_ = 0;
    }
    return offered;
  }

  // A paste asked for by an event that came while the last one was under way gets that one's answer at once, so that
  // a paste has at most one deadline pending, however often the user asked for it meanwhile; unless the dialog has
  // copied something itself since.
  std::optional<std::string> ClipboardText() override {
    if (!eventCameDuringPaste_) {
      lastPaste_ = ReadClipboardText(WatchForTheEndOfTheWait());
      XEventsQueued(display_, QueuedAfterReading);
      eventsFromDuringPaste_ = XQLength(display_);
    }
    return lastPaste_;
  }

 private:
  // The user may end the dialog while a slow owner keeps a paste going.
  PasteWatch WatchForTheEndOfTheWait() const {
    const KeyCode escape = XKeysymToKeycode(display_, XK_Escape);
    const Atom closeRequest = connection_->AtomNamed("WM_DELETE_WINDOW");
    return {*connection_, [this, escape, closeRequest](const XEvent& event) {
              return surfaces_.contains(event.xany.window) &&
                     ((event.type == KeyPress && event.xkey.keycode == escape) || event.type == DestroyNotify ||
                      (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == closeRequest));
            }};
  }

  // Events are handled one at a time, each before the next is taken.
  Event TakeEvent() {
    while (!typedAhead_.empty()) {
      const Event typed = typedAhead_.front();
      typedAhead_.pop_front();
      if (std::ranges::any_of(surfaces_, [&](const auto& entry) { return entry.second == typed.surface; })) {
        return typed;
      }
    }
    while (XPending(display_) > 0 && !connection_->IsLost()) {
      XEvent event;
      XNextEvent(display_, &event);
      eventCameDuringPaste_ = eventsFromDuringPaste_ > 0;
      if (eventCameDuringPaste_) {
        --eventsFromDuringPaste_;
      } else {
        lastPaste_.reset();
      }
      if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
      if (inputMethod_ != nullptr && inputMethod_->Handle() != nullptr && XFilterEvent(&event, None) == True) continue;
      const auto surface = surfaces_.find(event.xany.window);
      if (surface == surfaces_.end()) continue;
      Event translated = surface->second->Translate(event, typedAhead_);
      translated.surface = surface->second;
      if (translated.type != EventType::kNone) return translated;
    }
    return {connection_->IsLost() ? EventType::kDisconnected : EventType::kNone};
  }

  PipeSignalBlock noPipeSignal_;  // the clipboard's thread inherits it
  std::unique_ptr<Connection> connection_;
  Display* display_;
  int dpi_;
  std::unique_ptr<TextFont> font_;
  int wakeUp_;
  SurfaceTable surfaces_;
  // Xlib's queue holds, first, this many events that came while the last paste was under way.
  int eventsFromDuringPaste_ = 0;
  bool eventCameDuringPaste_ = false;  // the event taken last
  std::optional<std::string> lastPaste_;
  std::unique_ptr<InputMethod> inputMethod_;  // null where there is none
  std::deque<Event> typedAhead_;              // the rest of a text that an input method handed over at once
};

}  // namespace

extern "C" [[gnu::visibility("default")]] Backend* KovUiOpenBackend(int version) {
  std::unique_ptr<Connection> connection = version == kBackendVersion ? Connection::Open(nullptr) : nullptr;
  if (!connection) return nullptr;
  auto backend = std::make_unique<X11Backend>(std::move(connection));
  return backend->IsUsable() ? backend.release() : nullptr;
}

}  // namespace kov::pat::ui::x11
