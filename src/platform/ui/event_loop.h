#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/mailbox.h"

namespace kov::pat::ui {

class Dialog;

// Hands a thread's events to its dialogs. It lasts, with its connection to the desktop, while one of them is open.
class EventLoop {
 public:
  // Connects to the desktop if this thread has no loop yet. Null when there is no desktop.
  static std::shared_ptr<EventLoop> Open();

  explicit EventLoop(std::shared_ptr<Backend> backend);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Backend& Desktop() const { return *backend_; }
  // Oldest first.
  const std::vector<Dialog*>& Dialogs() const { return dialogs_; }

  // Opens a surface for the dialog, above the topmost of the others that is shown and has an area.
  std::unique_ptr<Surface> Add(Dialog& dialog);
  void Remove(Dialog& dialog);

  // Handles what is waiting, and repaints.
  void Pump();
  // Returns early when the desktop is lost.
  void RunUntil(const std::function<bool()>& done);

 private:
  void Dispatch(const Event& event);
  bool IsBehindModalDialog(const Dialog& dialog) const;
  Dialog* DialogWithHeldMouse() const;

  std::shared_ptr<Backend> backend_;
  std::shared_ptr<Mailbox> mailbox_ = Mailbox::OfThisThread();
  std::vector<Dialog*> dialogs_;
  bool connected_ = true;
};

// Serves this thread's mailbox, handles the input that is waiting and repaints. It does not block.
void PumpEvents();

}  // namespace kov::pat::ui
