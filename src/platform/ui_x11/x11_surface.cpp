#include "platform/ui_x11/x11_surface.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdlib>
#include <utility>

#include "host/api/utf8.h"
#include "platform/ui_x11/cursors.h"

namespace kov::pat::ui::x11 {
namespace {

constexpr long kEventsOfInterest = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask |
                                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
constexpr unsigned kWheelUpButton = Button4;
constexpr unsigned kWheelDownButton = Button5;
constexpr Time kDoubleClickMilliseconds = 400;
constexpr int kDoubleClickReach = 4;

// The property _MOTIF_WM_HINTS, by which window managers learn what the frame is to offer.
constexpr unsigned long kHintsHoldFunctions = 1;
constexpr unsigned long kResizeFunction = 2;
constexpr unsigned long kMoveFunction = 4;
constexpr unsigned long kMinimizeFunction = 8;
constexpr unsigned long kMaximizeFunction = 16;
constexpr unsigned long kCloseFunction = 32;
using MotifHints = std::array<unsigned long, 5>;

Event MouseEventOf(EventType type, int x, int y, unsigned state) {
  return {.type = type, .mouse = {.position = {x, y}, .modifiers = ModifiersOf(state)}};
}

bool IsLossOfFocus(const XFocusChangeEvent& event) {
  return event.detail != NotifyPointer && (event.mode == NotifyNormal || event.mode == NotifyWhileGrabbed);
}

}  // namespace

X11Surface::X11Surface(const Connection& connection, const TextFont& font, SurfaceTable& table, const X11Surface* owner,
                       const InputMethod* inputMethod)
    : connection_(connection),
      display_(connection.Handle()),
      font_(font),
      table_(table),
      centreOn_(owner != nullptr ? owner->window_ : DefaultRootWindow(display_)) {
  // No background: the server must not erase what the back buffer is about to cover.
  XSetWindowAttributes attributes{
      .background_pixmap = None, .bit_gravity = NorthWestGravity, .event_mask = kEventsOfInterest};
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, CopyFromParent, InputOutput, nullptr,
                          CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
  table_[window_] = this;
  keys_.emplace(inputMethod, window_);
  if (const long forTheMethod = keys_->EventsForTheInputMethod()) {
    XSelectInput(display_, window_, kEventsOfInterest | forTheMethod);
  }
  Introduce(owner);
  SetCursor({});
}

X11Surface::~X11Surface() {
  table_.erase(window_);
  keys_.reset();
  XDestroyWindow(display_, window_);
  XFlush(display_);
}

void X11Surface::Introduce(const X11Surface* owner) {
  using namespace std::string_view_literals;
  connection_.SetProperty(window_, XA_WM_CLASS, XA_STRING, "kovpat\0KovPat\0"sv);
  connection_.SetProperty(window_, connection_.AtomNamed("WM_PROTOCOLS"), XA_ATOM,
                          std::array{connection_.AtomNamed("WM_DELETE_WINDOW")});
  XWMHints hints{.flags = InputHint, .input = True};
  XSetWMHints(display_, window_, &hints);
  if (owner != nullptr) XSetTransientForHint(display_, window_, owner->window_);
}

void X11Surface::SetFrame(const Frame& frame) {
  const Frame before = std::exchange(frame_, frame);
  if (frame.title != before.title) SetTitle(frame.title);
  SetSizeHints(frame);
  SetFrameFunctions(frame);
  if (frame.size != actualSize_) {
    actualSize_ = frame.size;
    XResizeWindow(display_, window_, std::max(frame.size.width, 1), std::max(frame.size.height, 1));
  }
  if (frame.visible && !before.visible) {
    const Point origin = CentredOrigin(frame.size);
    XMoveWindow(display_, window_, origin.x, origin.y);
    XMapRaised(display_, window_);
  } else if (!frame.visible && before.visible) {
    XWithdrawWindow(display_, window_, DefaultScreen(display_));
  }
}

void X11Surface::SetTitle(const std::wstring& title) {
  const std::string utf8 = EncodeUtf8(title);
  const Atom utf8Type = connection_.AtomNamed("UTF8_STRING");
  const bool ascii = utf8.size() == title.size();
  connection_.SetProperty(window_, XA_WM_NAME, ascii ? XA_STRING : utf8Type, utf8);
  connection_.SetProperty(window_, connection_.AtomNamed("_NET_WM_NAME"), utf8Type, utf8);
}

void X11Surface::SetSizeHints(const Frame& frame) {
  const Size minimum = frame.resizable ? frame.minimumSize : frame.size;
  XSizeHints hints{.flags = PMinSize | (frame.resizable ? 0 : PMaxSize),
                   .min_width = minimum.width,
                   .min_height = minimum.height,
                   .max_width = frame.size.width,
                   .max_height = frame.size.height};
  XSetWMNormalHints(display_, window_, &hints);
}

void X11Surface::SetFrameFunctions(const Frame& frame) {
  const unsigned long functions = kMoveFunction | kMinimizeFunction | (frame.closable ? kCloseFunction : 0) |
                                  (frame.resizable ? kResizeFunction | kMaximizeFunction : 0);
  const Atom property = connection_.AtomNamed("_MOTIF_WM_HINTS");
  connection_.SetProperty(window_, property, property, MotifHints{kHintsHoldFunctions, functions});
}

Point X11Surface::CentredOrigin(Size size) const {
  XWindowAttributes area{};
  if (XGetWindowAttributes(display_, centreOn_, &area) == 0) return {};
  Point origin;
  ::Window child = None;
  XTranslateCoordinates(display_, centreOn_, DefaultRootWindow(display_), (area.width - size.width) / 2,
                        (area.height - size.height) / 2, &origin.x, &origin.y, &child);
  return {std::max(origin.x, 0), std::max(origin.y, 0)};
}

void X11Surface::SetCursor(const ui::Cursor& cursor) {
  const ::Cursor made = CreateCursor(display_, cursor);
  XDefineCursor(display_, window_, made);
  XFreeCursor(display_, made);
}

Canvas& X11Surface::BackBuffer(Size size) {
  if (backBuffer_ && backBuffer_->Extent() == size) return *backBuffer_;
  return backBuffer_.emplace(connection_, font_, size);
}

void X11Surface::Present(const Rect& area) {
  if (backBuffer_) backBuffer_->CopyTo(window_, area);
  XFlush(display_);
}

Event X11Surface::Translate(const XEvent& event, std::deque<Event>& typedAhead) {
  switch (event.type) {
    case Expose:
      return {EventType::kExposed};
    case ConfigureNotify:
      return TranslateConfigure(event.xconfigure);
    case ClientMessage: {
      const bool close = static_cast<Atom>(event.xclient.data.l[0]) == connection_.AtomNamed("WM_DELETE_WINDOW");
      return {close ? EventType::kCloseRequested : EventType::kNone};
    }
    case DestroyNotify:
      return {EventType::kWindowGone};
    case FocusIn:
      keys_->SetFocus(true);
      return {};
    case FocusOut:
      keys_->SetFocus(false);
      return {IsLossOfFocus(event.xfocus) ? EventType::kDeactivated : EventType::kNone};
    case ButtonPress:
    case ButtonRelease:
      return TranslateButton(event.xbutton);
    case MotionNotify:
      return MouseEventOf(EventType::kMouseMove, event.xmotion.x, event.xmotion.y, event.xmotion.state);
    case KeyPress: {
      const std::vector<KeyEvent> keys = keys_->Translate(event.xkey);
      for (size_t later = 1; later < keys.size(); ++later) {
        typedAhead.push_back({.type = EventType::kKeyDown, .surface = this, .key = keys[later]});
      }
      return keys.empty() ? Event{} : Event{.type = EventType::kKeyDown, .key = keys.front()};
    }
    default:
      return {};
  }
}

Event X11Surface::TranslateConfigure(const XConfigureEvent& event) {
  const Size size{event.width, event.height};
  if (std::exchange(actualSize_, size) == size) return {};
  return {.type = EventType::kResized, .size = size};
}

Event X11Surface::TranslateButton(const XButtonEvent& event) {
  const bool pressed = event.type == ButtonPress;
  Event translated = MouseEventOf(pressed ? EventType::kMouseDown : EventType::kMouseUp, event.x, event.y, event.state);
  if (event.button == Button1 || event.button == Button3) {
    translated.mouse.button = event.button == Button1 ? MouseButton::kLeft : MouseButton::kRight;
    translated.mouse.doubleClick = pressed && CompletesDoubleClick(event);
  } else if (pressed && (event.button == kWheelUpButton || event.button == kWheelDownButton)) {
    translated.type = EventType::kMouseWheel;
    translated.mouse.wheelSteps = event.button == kWheelUpButton ? -1 : 1;
  } else {
    translated.type = EventType::kNone;
  }
  return translated;
}

bool X11Surface::CompletesDoubleClick(const XButtonEvent& press) {
  const std::optional<XButtonEvent> first = std::exchange(lastPress_, press);
  const bool completes = first && first->button == press.button &&
                         press.time - first->time < kDoubleClickMilliseconds &&
                         std::max(std::abs(press.x - first->x), std::abs(press.y - first->y)) <= kDoubleClickReach;
  if (completes) lastPress_.reset();
  return completes;
}

}  // namespace kov::pat::ui::x11
