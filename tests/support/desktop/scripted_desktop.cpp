/*
 * Turns calls that read like user actions into backend events. An action converts its points to
 * root coordinates, queues events for the surface of the dialog that holds the window, and pumps
 * the event loop. The surface queries pump first as well, so that they read what the last events
 * left behind. Steps for modal dialogs wait in a queue of their own in the backend, and the
 * destructor expects that queue to be empty.
 */
#include "support/desktop/scripted_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/ui/backend_loader.h"

namespace kov::pat::ui {

// Lies in the namespace of Rect, so that argument-dependent lookup finds it from gtest. A
// rectangle of 17 x 10 whose corner is (3, 4) prints as "17 x 10 at 3, 4".
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << rect.Extent() << " at " << rect.left << ", " << rect.top;
}

std::ostream& operator<<(std::ostream& out, Size size) { return out << size.width << " x " << size.height; }

}  // namespace kov::pat::ui

namespace kov::test {

using ui::EventType;
using ui::MouseButton;

ScriptedDesktop::ScriptedDesktop() {
  // The lambda has its own share of the backend and returns the same one at each call, so the
  // events a test queues reach the dialogs it opens.
  ui::SetBackendFactory([backend = backend_] { return backend; });
}

ScriptedDesktop::~ScriptedDesktop() {
  ui::SetBackendFactory(nullptr);
  // Records a failure instead of throwing, because an exception that leaves a destructor ends the
  // process.
  EXPECT_EQ(backend_->steps.size(), 0U) << "no dialog was open for the last steps of the script";
}

void ScriptedDesktop::Then(std::function<void()> step) {
  // Returns true whatever the step did, so it runs once. ThenWaitUntil queues its condition bare,
  // and there a false result means another try.
  backend_->steps.emplace_back([step = std::move(step)] {
    step();
    return true;
  });
}

void ScriptedDesktop::ThenWaitUntil(std::function<bool()> condition) {
  backend_->steps.push_back(std::move(condition));
}

// The reference is good only while that dialog stays open, so fetch it again after an action that
// may close it.
ui::Dialog& ScriptedDesktop::Top() const {
  const std::shared_ptr<ui::EventLoop> loop = ui::EventLoop::Open();
  if (!loop || loop->Dialogs().empty()) throw std::runtime_error("no dialog is open");
  return *loop->Dialogs().back();
}

// Walks breadth first by appending to the list it reads: children A and B, where A holds C, give
// A, B, C. Find therefore meets outer windows before nested ones. The loop uses an index because
// the insertion may reallocate the list.
std::vector<ui::Window*> ScriptedDesktop::WindowsOfTop() const {
  std::vector<ui::Window*> windows = Top().Children();
  for (size_t i = 0; i < windows.size(); ++i) {
    const std::vector<ui::Window*>& children = windows[i]->Children();
    windows.insert(windows.end(), children.begin(), children.end());
  }
  return windows;
}

void ScriptedDesktop::MouseDown(const ui::Window& window, ui::Point at, ui::Modifiers modifiers) {
  PostMouse(window, EventType::kMouseMove, {at});
  PostMouse(window, EventType::kMouseDown, {at, MouseButton::kLeft, modifiers});
  ui::PumpEvents();
}

void ScriptedDesktop::MouseMove(const ui::Window& window, ui::Point to) {
  PostMouse(window, EventType::kMouseMove, {to});
  ui::PumpEvents();
}

void ScriptedDesktop::MouseUp(const ui::Window& window, ui::Point at) {
  PostMouse(window, EventType::kMouseUp, {at, MouseButton::kLeft});
  ui::PumpEvents();
}

// With equal ends, Drag leaves out the move between press and release.
void ScriptedDesktop::Click(const ui::Window& window, ui::Point at, ui::Modifiers modifiers) {
  Drag(window, at, at, modifiers);
}

// The first click is pumped before the second press is posted, so the window must survive a single
// click. MouseUp pumps the second press together with its release.
void ScriptedDesktop::DoubleClick(const ui::Window& window, ui::Point at) {
  Click(window, at);
  PostMouse(window, EventType::kMouseDown, {at, MouseButton::kLeft, {}, true});
  MouseUp(window, at);
}

void ScriptedDesktop::RightClick(const ui::Window& window, ui::Point at) {
  PostMouse(window, EventType::kMouseDown, {at, MouseButton::kRight});
  PostMouse(window, EventType::kMouseUp, {at, MouseButton::kRight});
  ui::PumpEvents();
}

// All events are posted first, because the window may move or go under the pointer.
void ScriptedDesktop::Drag(const ui::Window& window, ui::Point from, ui::Point to, ui::Modifiers modifiers) {
  PostMouse(window, EventType::kMouseMove, {from});
  PostMouse(window, EventType::kMouseDown, {from, MouseButton::kLeft, modifiers});
  if (to != from) PostMouse(window, EventType::kMouseMove, {to, MouseButton::kNone, modifiers});
  MouseUp(window, to);
}

void ScriptedDesktop::Wheel(const ui::Window& window, int steps) {
  PostMouse(window, EventType::kMouseWheel, {.position = window.ClientRect().Centre(), .wheelSteps = steps});
  ui::PumpEvents();
}

// Looks up the top dialog for each tick, so a tick that opens or closes one changes where the next
// goes.
void ScriptedDesktop::Hold(int ticks) {
  while (ticks-- > 0) Deliver(Top(), {EventType::kTick});
}

void ScriptedDesktop::PressKey(const ui::KeyEvent& key) { Deliver(Top(), {.type = EventType::kKeyDown, .key = key}); }

void ScriptedDesktop::Type(std::wstring_view text) {
  for (const wchar_t character : text) Press(character);
}

void ScriptedDesktop::Resize(ui::Size size, ui::SizingEdge edge, ui::SizeType type) {
  Deliver(Top(), {.type = EventType::kResized, .size = size, .sizeType = type, .edge = edge});
}

void ScriptedDesktop::ClickCloseBox() { Deliver(Top(), {EventType::kCloseRequested}); }

void ScriptedDesktop::DestroyWindow(const ui::Window& dialog) { Deliver(dialog, {EventType::kWindowGone}); }

void ScriptedDesktop::Deactivate() { Deliver(Top(), {EventType::kDeactivated}); }

const ScriptedSurface& ScriptedDesktop::SurfaceOf(const ui::Window& window) const {
  // Must come before the lookup, since handling events can close dialogs and shift the positions
  // that FindSurface relies on.
  ui::PumpEvents();
  return *FindSurface(window);
}

ui::Colour ScriptedDesktop::PixelAt(const ui::Window& window, ui::Point at) const {
  return SurfaceOf(window).PixelAt(window.ToRoot(at));
}

Texts ScriptedDesktop::TextsIn(const ui::Window& window, const ui::Rect& area) const {
  return SurfaceOf(window).TextsIn(area.Moved(window.ToRoot({})));
}

// Dialogs and their surfaces are opened in the same order.
ScriptedSurface* ScriptedDesktop::FindSurface(const ui::Window& window) const {
  const std::shared_ptr<ui::EventLoop> loop = ui::EventLoop::Open();
  if (!loop) throw std::runtime_error("the script has run out");
  // The dialog's position in the loop is the index of its surface. A dialog that is not listed
  // gives the index one past the last dialog, and at() throws if no surface is there.
  return backend_->surfaces.at(std::ranges::find(loop->Dialogs(), window.Root()) - loop->Dialogs().begin());
}

// Only queues, so the caller has to pump. The position is converted now and stays as it is if the
// window moves before the event is handled.
void ScriptedDesktop::PostMouse(const ui::Window& window, EventType type, ui::MouseEvent mouse) {
  mouse.position = window.ToRoot(mouse.position);
  backend_->events.push_back({type, FindSurface(window), mouse});
}

void ScriptedDesktop::Deliver(const ui::Window& window, ui::Event event) {
  event.surface = FindSurface(window);
  backend_->events.push_back(event);
  ui::PumpEvents();
}

}  // namespace kov::test
