#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kov::test {

// An X server of its own (Xvfb, without a window manager) that DISPLAY names while the object lives, and a user who
// works it with xdotool. A helper that fails throws.
//
// The library finds the display plug-in beside itself. A test that links the window layer statically sets a backend
// factory that opens KOVPAT_DISPLAY_PLUG_IN.
class VirtualDesktop {
 public:
  VirtualDesktop();
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // Runs `application` on this thread and `user` on another. If the user throws, the test fails and the server is
  // stopped, which ends every dialog.
  void Run(const std::function<void()>& application, const std::function<void()>& user);
  void StopServer();

  // Waits for a visible window with this title, moves the pointer into it, and so gives it the keyboard.
  void TurnTo(const std::string& title);
  // Waits until no visible window has this title; throws after a minute.
  static void WaitUntilGone(const std::string& title);
  // Arguments for xdotool, such as "key ctrl+a".
  void Do(const std::string& arguments) const;
  // In the window that the user turned to last.
  void MoveTo(int x, int y) const;
  void Click(int x, int y, int button = 1) const;
  const std::string& WindowId() const { return window_; }
  // Asks that window to close, as a window manager does for its close box.
  void AskToClose() const;

  // Asks again while the owner does not answer, for up to two minutes.
  std::string ClipboardText() const;
  // Copies as another application would, offering the text as of this type only, and returns once that one holds
  // the clipboard.
  void CopyText(const std::string& text, const std::string& type = "UTF8_STRING") const;

  // What the window that the user turned to last shows, one plane of red, green and blue after the other.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> planes;
  };
  Picture Screenshot() const;
  // Returns what a shell command prints.
  static std::string Shell(const std::string& command);

 private:
  pid_t server_ = 0;
  std::string window_;
};

// Another application, on the display that DISPLAY names, that holds the clipboard and hands a text of one byte pieces
// over to each requestor, one piece a pace after the last was taken, as the protocol lets it.
class PacedClipboardOwner {
 public:
  // Returns once it holds the clipboard.
  PacedClipboardOwner(int pieces, std::chrono::milliseconds pace);
  ~PacedClipboardOwner();
  PacedClipboardOwner(const PacedClipboardOwner&) = delete;
  PacedClipboardOwner& operator=(const PacedClipboardOwner&) = delete;

  int Pieces() const { return pieces_; }
  // The requests for the text that it has had.
  int Requests() const { return requests_; }
  // The pieces that the last requestor has taken so far; the empty one that ends the text is not counted.
  int PiecesTaken() const { return taken_; }
  // Waits until the last requestor has taken every piece or its window has gone, and tells which.
  enum class End { kTakenWhole, kRequestorGone };
  End WaitForTheEnd() const;

 private:
  void Serve(std::atomic<bool>& ready);

  int pieces_;
  std::chrono::milliseconds pace_;
  std::atomic<int> requests_ = 0;
  std::atomic<int> taken_ = 0;
  std::atomic<bool> finished_ = false;
  std::atomic<bool> requestorGone_ = false;
  std::atomic<bool> stop_ = false;
  std::jthread server_;
};

}  // namespace kov::test
