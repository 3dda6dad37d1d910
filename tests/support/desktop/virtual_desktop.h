#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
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
  // Arguments for xdotool, such as "key ctrl+a".
  void Do(const std::string& arguments) const;
  // In the window that the user turned to last.
  void MoveTo(int x, int y) const;
  void Click(int x, int y, int button = 1) const;
  const std::string& WindowId() const { return window_; }

  std::string ClipboardText() const;
  // Copies as another application would, and returns once that one holds the clipboard.
  void CopyText(const std::string& text) const;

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

}  // namespace kov::test
