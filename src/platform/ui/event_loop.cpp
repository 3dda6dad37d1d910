/*
 * Takes events from the desktop and hands them to the dialogs of one thread. Pump drains the
 * queue, serves the mailbox and then repaints, so a burst of events costs one repaint; RunUntil
 * repeats that and blocks in between. The order of dialogs_ is the order of opening, which decides
 * owners and which dialogs a modal one blocks.
 */
#include "platform/ui/event_loop.h"

#include <algorithm>
#include <utility>

#include "platform/ui/backend_loader.h"
#include "platform/ui/dialog.h"

namespace kov::pat::ui {
namespace {

thread_local std::weak_ptr<EventLoop> loopOfThisThread;

bool IsInput(EventType type) {
  // The rest reaches dialogs behind a modal one too, so they still repaint and follow their size.
  return type != EventType::kExposed && type != EventType::kResized && type != EventType::kWindowGone;
}

// Whether a dialog can own one that opens now: it is shown and has an area. One that is still being set up, or that
// waits hidden until it is shown, could keep its new dialog out of sight.
bool FindOwnerWindowProc(const Dialog* dialog) { return dialog->IsVisible() && !dialog->ClientRect().IsEmpty(); }

}  // namespace

std::shared_ptr<EventLoop> EventLoop::Open() {
  // A loop that lost its desktop gives null until its last holder lets go; only then does Open
  // connect again.
  if (std::shared_ptr<EventLoop> loop = loopOfThisThread.lock()) return loop->connected_ ? loop : nullptr;
  std::shared_ptr<Backend> backend = OpenBackend();
  if (!backend) return nullptr;
  auto loop = std::make_shared<EventLoop>(std::move(backend));
  loopOfThisThread = loop;
  return loop;
}

EventLoop::EventLoop(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {
  mailbox_->SetWaker([this] { backend_->Wake(); });
}

// The waker holds a bare this, and the shared mailbox may outlive the loop.
EventLoop::~EventLoop() { mailbox_->SetWaker(nullptr); }

std::unique_ptr<Surface> EventLoop::Add(Dialog& dialog) {
  const auto found = std::find_if(dialogs_.rbegin(), dialogs_.rend(), FindOwnerWindowProc);
  Surface* owner = found == dialogs_.rend() ? nullptr : (*found)->surface_.get();
  dialogs_.push_back(&dialog);
  return backend_->OpenSurface(owner);
}

void EventLoop::Remove(Dialog& dialog) { std::erase(dialogs_, &dialog); }

void EventLoop::Pump() {
  for (Event event; connected_ && (event = backend_->NextEvent(Wait::kNever)).type != EventType::kNone;) {
    Dispatch(event);
  }
  mailbox_->Serve();
  if (!connected_) return;
  // Painting must not open or close a dialog, since that would change dialogs_ under this loop.
  for (Dialog* dialog : dialogs_) dialog->UpdateScreen();
}

void EventLoop::RunUntil(const std::function<bool()>& done) {
  for (Pump(); connected_ && !done(); Pump()) {
    // A held mouse limits the wait to one tick, so that OnMouseHeld can repeat without new input.
    Dispatch(backend_->NextEvent(DialogWithHeldMouse() != nullptr ? Wait::kOneTick : Wait::kForEver));
  }
}

void EventLoop::Dispatch(const Event& event) {
  if (event.type == EventType::kDisconnected) {
    connected_ = false;
  } else if (event.type == EventType::kTick) {
    if (Dialog* dialog = DialogWithHeldMouse()) dialog->Handle(event);
  } else {
    const auto target = std::ranges::find(dialogs_, event.surface, [](Dialog* d) { return d->surface_.get(); });
    // Events for a surface that has already been removed are dropped here.
    if (target == dialogs_.end() || (IsInput(event.type) && IsBehindModalDialog(**target))) return;
    (*target)->Handle(event);
  }
}

bool EventLoop::IsBehindModalDialog(const Dialog& dialog) const {
  // The dialog must be in dialogs_. With A, then modal B, then C open, A gets no input, but B and
  // C do.
  return std::any_of(std::ranges::find(dialogs_, &dialog) + 1, dialogs_.end(), [](Dialog* d) { return d->modal_; });
}

Dialog* EventLoop::DialogWithHeldMouse() const {
  const auto found = std::ranges::find_if(dialogs_, [](Dialog* d) { return d->IsMouseHeld(); });
  return found == dialogs_.end() ? nullptr : *found;
}

void PumpEvents() {
  if (const std::shared_ptr<EventLoop> loop = loopOfThisThread.lock()) {
    loop->Pump();
  } else {
    // A thread without dialogs still has its mailbox served.
    Mailbox::OfThisThread()->Serve();
  }
}

}  // namespace kov::pat::ui
