/*
 * Plays the window system in memory, so that dialogs run without a screen. Surfaces keep their
 * pixels and the texts drawn on them, for tests to look up. Queued events are handed out first;
 * when there are none and the dialog would wait, the next step of the script runs instead. Other
 * threads can end a step's wait through Wake.
 */
#include "support/desktop/scripted_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace kov::test {

ScriptedSurface::ScriptedSurface(std::vector<ScriptedSurface*>& openSurfaces, const ui::Surface* owner)
    : openSurfaces_(openSurfaces), owner_(owner) {
  // The list holds plain pointers, which the destructor takes out again, so the list must outlive
  // the surface.
  openSurfaces_.push_back(this);
}

ScriptedSurface::~ScriptedSurface() { std::erase(openSurfaces_, this); }

std::vector<std::wstring> ScriptedSurface::TextsIn(const ui::Rect& area) const {
  std::vector<DrawnText> sorted = texts_;
  // Sorts a copy into reading order, by line and then from left to right: anchors (90, 30), (10,
  // 30), (10, 8) come out as (10, 8), (10, 30), (90, 30).
  std::ranges::sort(sorted, {}, [](const DrawnText& drawn) { return std::pair(drawn.anchor.y, drawn.anchor.x); });
  std::vector<std::wstring> found;
  for (const DrawnText& drawn : sorted) {
    if (area.Contains(drawn.anchor)) found.push_back(drawn.text);
  }
  return found;
}

ui::Canvas& ScriptedSurface::BackBuffer(ui::Size size) {
  // Only a change of size discards the contents. At the same size the pixels and texts stay, so a
  // partial repaint leaves the rest as it was.
  if (std::exchange(size_, size) != size) {
    constexpr ui::Colour kUnpainted = 0xFF00FF;
    pixels_.assign(static_cast<size_t>(size.width) * size.height, kUnpainted);
    texts_.clear();
  }
  return *this;
}

void ScriptedSurface::Fill(const ui::Rect& area, ui::Colour colour) {
  DrawPixels(area, std::vector(static_cast<size_t>(area.Width()) * area.Height(), colour));
}

void ScriptedSurface::DrawText(ui::Point topLeft, std::wstring_view text, ui::Colour, const ui::Rect& clip) {
  // A text counts as being at one point, the left end of its line at half height. It is recorded
  // whole if that point lies in the clip, and otherwise not at all.
  const ui::Point anchor = topLeft + ui::Point{0, ScriptedBackend::kLineHeight / 2};
  if (clip.Contains(anchor)) texts_.push_back({anchor, std::wstring(text)});
}

void ScriptedSurface::DrawPixels(const ui::Rect& area, std::span<const ui::Colour> pixels) {
  // A failed ASSERT returns here, before anything is written outside the buffer.
  ASSERT_TRUE(!area.IsEmpty() && area.Intersection(ui::Rect::At({}, size_)) == area) << "painted outside the buffer";
  for (int y = area.top; y < area.bottom; ++y, pixels = pixels.subspan(area.Width())) {
    std::ranges::copy(pixels.first(area.Width()), &pixels_[IndexOf({area.left, y})]);
  }
  // Painting over a text's anchor removes the text, so a background has to be painted before the
  // text on it.
  std::erase_if(texts_, [&](const DrawnText& drawn) { return area.Contains(drawn.anchor); });
}

std::unique_ptr<ui::Surface> ScriptedBackend::OpenSurface(ui::Surface* owner) {
  return std::make_unique<ScriptedSurface>(surfaces, owner);
}

ui::Event ScriptedBackend::NextEvent(ui::Wait wait) {
  // A caller that does not wait gets an empty event and never sets off a step.
  if (events.empty()) return wait == ui::Wait::kNever ? ui::Event{} : RunNextStep();
  const ui::Event event = events.front();
  events.pop_front();
  return event;
}

ui::Event ScriptedBackend::RunNextStep() {
  if (steps.empty()) {
    ADD_FAILURE() << "a dialog is still open at the end of the script";
    return {ui::EventType::kDisconnected};
  }
  // The step is taken off the queue before it runs, since it may open a dialog whose own loop
  // comes back here for the step after it.
  Step step = std::move(steps.front());
  steps.pop_front();
  if (step()) return {};
  // A step that returns false is not done yet. It goes back to the front, which keeps the script's
  // order, and is tried again after a Wake.
  steps.push_front(std::move(step));
  if (WaitForWake()) return {};
  ADD_FAILURE() << "what the script waits for did not happen";
  return {ui::EventType::kDisconnected};
}

bool ScriptedBackend::WaitForWake() {
  std::unique_lock lock(mutex_);
  // The flag keeps a Wake that comes before the wait begins, and reading it clears it. Several
  // such calls count as one.
  return wakeUp_.wait_for(lock, std::chrono::minutes(1), [this] { return std::exchange(woken_, false); });
}

void ScriptedBackend::Wake() {
  const std::lock_guard lock(mutex_);
  woken_ = true;
  wakeUp_.notify_one();
}

int64_t ScriptedBackend::TextWidth(std::wstring_view text) const {
  // Widths are fixed unless a test sets some: with one character set to 20, a text of it and two
  // others measures 20 + 2 * kCharacterWidth.
  if (characterWidths.empty()) return kCharacterWidth * std::ssize(text);
  int64_t width = 0;
  for (const wchar_t character : text) {
    const auto special = characterWidths.find(character);
    width += special == characterWidths.end() ? kCharacterWidth : special->second;
  }
  return width;
}

bool ScriptedBackend::SetClipboardText(const std::string& utf8) {
  // When the clipboard is unavailable, the earlier text stays and the caller is told by the false
  // returned.
  if (clipboardAvailable) clipboard = utf8;
  return clipboardAvailable;
}

}  // namespace kov::test
