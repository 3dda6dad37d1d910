/*
 * Runs an Xvfb server as a child process and plays its user through xdotool, xclip and direct Xlib
 * calls. The constructor puts the server's number into DISPLAY, which the tools and each
 * XOpenDisplay(nullptr) here read. TurnTo stores the id of a window, and the pointer, closing and
 * screenshot calls work on that id, so it has to come first. PacedClipboardOwner is a separate
 * client with its own thread and connection, which shares only atomics with the test.
 */
#include "support/desktop/virtual_desktop.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

// Last, for its macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

// Fontconfig links its tables by offsets, so to the leak checker they look lost.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name that the leak checker looks for
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

// The display plug-in survives the loss of the server, and Xlib 1.8.4 then unlocks the lost connection's lock twice
// (see the plug-in's connection.cpp), which is harmless there.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name that the thread checker looks for
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_suppressions() { return "mutex:libX11.so\n"; }

namespace kov::test {
namespace {

// Reads until every writer has closed its end. The character is an int because EOF must differ
// from all byte values.
std::string ReadAll(FILE* stream) {
  std::string text;
  for (int character = 0; (character = std::fgetc(stream)) != EOF;) text.push_back(static_cast<char>(character));
  return text;
}

// Without a line break, find returns npos and the whole text comes back; an empty text stays
// empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

VirtualDesktop::VirtualDesktop() {
  // The server picks a free display, and writes its number to the pipe when it is ready.
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) throw std::runtime_error("no pipe");
  // Made before the fork, because the child of a process with several threads should not allocate
  // memory before it calls exec.
  const std::string writeEnd = std::to_string(ends[1]);
  server_ = fork();
  if (server_ == 0) {
    // The signal comes when the thread that forked ends, not just the process, so the thread that
    // creates the desktop has to outlive it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // With -noreset the server keeps its state when its last client leaves, as happens between two
    // runs of xdotool.
    execlp("Xvfb", "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           "-noreset", nullptr);
    // Leaves without the parent's exit handlers and without flushing its copied stream buffers. It
    // also closes the pipe, so the parent reads an empty answer and throws.
    _exit(EXIT_FAILURE);
  }
  // The parent's copy has to go, or ReadAll would never see the end of the pipe.
  close(ends[1]);
  FILE* answer = fdopen(ends[0], "r");
  const std::string number = FirstLine(ReadAll(answer));
  std::fclose(answer);
  // A failed fork ends here too: nobody is left to write, so the answer is empty.
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

VirtualDesktop::~VirtualDesktop() {
  StopServer();
  unsetenv("DISPLAY");
}

void VirtualDesktop::StopServer() {
  // Clears the id first, so the destructor does nothing after an earlier stop. The test for zero
  // and below matters because kill would take such a number for a group of processes.
  const pid_t server = std::exchange(server_, 0);
  if (server <= 0) return;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

void VirtualDesktop::Run(const std::function<void()>& application, const std::function<void()>& user) {
  // Starts before the application, which may block this thread in a dialog. The jthread joins when
  // the scope ends, also if the application throws, so the references it captured stay good.
  const std::jthread userThread([&] {
    try {
      // An exception that left the thread's function would end the whole process, so it becomes a
      // test failure here.
      user();
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
      StopServer();
    }
  });
  application();
}

void VirtualDesktop::TurnTo(const std::string& title) {
  // A search fails when a window goes while it is being looked at, so it is repeated.
  const std::string search = "xdotool search --onlyvisible --name \"^" + title + "$\" 2>/dev/null";
  // The title is a regular expression anchored at both ends, so "Open" does not find "Open model".
  // After 60 seconds timeout exits with an error, which makes Shell throw.
  window_ = FirstLine(Shell("timeout 60 sh -c 'until " + search + "; do sleep 0.05; done'"));
  MoveTo(2, 2);
}

void VirtualDesktop::WaitUntilGone(const std::string& title) {
  const std::string search = "xdotool search --onlyvisible --name \"^" + title + "$\" >/dev/null 2>&1";
  // The loop ends at the first search that fails, which is how xdotool reports that it found
  // nothing.
  Shell("timeout 60 sh -c 'while " + search + "; do sleep 0.05; done'");
}

void VirtualDesktop::Do(const std::string& arguments) const { Shell("xdotool " + arguments); }

void VirtualDesktop::MoveTo(int x, int y) const {
  Do("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
}

void VirtualDesktop::Click(int x, int y, int button) const {
  MoveTo(x, y);
  Do("click " + std::to_string(button));
}

void VirtualDesktop::AskToClose() const {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("cannot reach the X server");
  // Throws if no window id was stored yet.
  const ::Window window = std::stoul(window_);
  XEvent request{};
  request.xclient = {.type = ClientMessage,
                     .window = window,
                     .message_type = XInternAtom(display, "WM_PROTOCOLS", False),
                     .format = 32,
                     .data = {.l = {static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime}}};
  // With an empty event mask the server sends the event to the client that created the window. The
  // request may wait in Xlib's buffer until XCloseDisplay sends it.
  XSendEvent(display, window, False, NoEventMask, &request);
  XCloseDisplay(display);
}

// An owner may drop, never to answer, a request that comes while it still hands another text over in pieces (xclip
// does): a request that gets no answer is made again.
std::string VirtualDesktop::ClipboardText() const {
  // Each try gets ten seconds and truncates the temporary file, so pieces from a try that was cut
  // off do not end up in the result. The file's name reaches the inner shell as $0, and the trap
  // removes the file on exit.
  return Shell(
      "text=$(mktemp) && trap 'rm -f \"$text\"' EXIT && "
      "timeout 120 sh -c 'until timeout 10 xclip -out -selection clipboard >\"$0\"; do :; done' \"$text\" && "
      "cat \"$text\"");
}

void VirtualDesktop::CopyText(const std::string& text, const std::string& type) const {
  // Through its input, because a command line holds no more than 128 KiB in one argument.
  FILE* input = popen(("xclip -in -selection clipboard -target " + type + " >/dev/null 2>&1").c_str(), "w");
  if (input == nullptr) throw std::runtime_error("cannot run xclip");
  const bool written = std::fwrite(text.data(), 1, text.size(), input) == text.size();
  // Calls pclose first, so the process is waited for even when the write fell short.
  if (pclose(input) != 0 || !written) throw std::runtime_error("xclip took no text");
  // TARGETS asks for the list of types on offer, so the check works whatever type the text has.
  Shell(
      "timeout 60 sh -c 'until xclip -out -selection clipboard -target TARGETS >/dev/null 2>&1; do sleep 0.05; done'");
}

VirtualDesktop::Picture VirtualDesktop::Screenshot() const {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("cannot reach the X server");
  const ::Window window = std::stoul(window_);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  Picture picture{attributes.width, attributes.height, {}};
  if (image == nullptr) {
    XCloseDisplay(display);
    throw std::runtime_error("cannot read the window's pixels");
  }
  const size_t area = static_cast<size_t>(picture.width) * picture.height;
  // Red fills the first third, then green, then blue. In a picture of 2 x 1 the pixel (1, 0) lands
  // at 1, 3 and 5.
  picture.planes.resize(3 * area);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const size_t at = static_cast<size_t>(y) * picture.width + x;
      // Takes the pixel as 0xRRGGBB, as the 24-bit screen gives it: 0x112233 splits into 0x11,
      // 0x22 and 0x33, since each cast keeps the low byte.
      picture.planes[at] = static_cast<uint8_t>(pixel >> 16);
      picture.planes[area + at] = static_cast<uint8_t>(pixel >> 8);
      picture.planes[2 * area + at] = static_cast<uint8_t>(pixel);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return picture;
}

// Reads all output before pclose, so a command that prints more than the pipe holds can finish.
// Any exit status but zero throws, which is how the time limits above reach the test.
std::string VirtualDesktop::Shell(const std::string& command) {
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) throw std::runtime_error("cannot run: " + command);
  std::string text = ReadAll(output);
  if (pclose(output) != 0) throw std::runtime_error("failed: " + command);
  return text;
}

constexpr std::chrono::milliseconds kLookAgain{10};

PacedClipboardOwner::PacedClipboardOwner(int pieces, std::chrono::milliseconds pace) : pieces_(pieces), pace_(pace) {
  // The thread refers to this local variable, so Serve has to set it on every path, or the
  // constructor would wait for ever, and must not touch it afterwards.
  std::atomic<bool> ready = false;
  server_ = std::jthread([&] { Serve(ready); });
  while (!ready) std::this_thread::sleep_for(kLookAgain);
}

// The jthread member joins after this. It is declared last and so destroyed first, while the
// atomics that Serve uses still exist.
PacedClipboardOwner::~PacedClipboardOwner() { stop_ = true; }

PacedClipboardOwner::End PacedClipboardOwner::WaitForTheEnd() const {
  while (!finished_ && !requestorGone_ && !stop_) std::this_thread::sleep_for(kLookAgain);
  return requestorGone_ ? End::kRequestorGone : End::kTakenWhole;
}

// Hands the text over by the INCR protocol: a notice, then a new piece each time the requestor
// deletes the property, then an empty piece. With two pieces the property holds the notice, "a",
// "a" and nothing, while taken_ goes from 0 to 2. A new request restarts the count and replaces
// the former requestor.
void PacedClipboardOwner::Serve(std::atomic<bool>& ready) {
  constexpr int kPollMilliseconds = 20;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    stop_ = true;
    ready = true;
    return;
  }
  const ::Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom incremental = XInternAtom(display, "INCR", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XSetSelectionOwner(display, clipboard, own, CurrentTime);
  // Waits until the server has handled the change of owner, so that the constructor returns only
  // after that.
  XSync(display, False);
  ready = true;

  ::Window requestor = None;
  Atom property = None;
  bool noticeTaken = false;
  bool pieceDue = false;
  auto nextPieceAt = std::chrono::steady_clock::now();
  while (!stop_) {
    // Polls only when Xlib has no event queued, because events it has already read would not wake
    // the poll. The time limit bounds how late a stop or a due piece is noticed.
    if (XPending(display) == 0) {
      pollfd socket{ConnectionNumber(display), POLLIN, 0};
      poll(&socket, 1, kPollMilliseconds);
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        ++requests_;
        requestor = request.requestor;
        property = request.property;
        taken_ = 0;
        noticeTaken = false;
        finished_ = false;
        requestorGone_ = false;
        // Selected before the notice is written, so that neither its deletion nor the end of the
        // window can be missed.
        XSelectInput(display, requestor, PropertyChangeMask | StructureNotifyMask);
        // Xlib takes data of format 32 as an array of long, whatever the size of a long.
        const long size = pieces_;
        XChangeProperty(display, requestor, property, incremental, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        XEvent reply{};
        reply.xselection = {.type = SelectionNotify,
                            .requestor = requestor,
                            .selection = request.selection,
                            .target = request.target,
                            .property = property,
                            .time = request.time};
        XSendEvent(display, requestor, False, NoEventMask, &reply);
      } else if (event.type == PropertyNotify && event.xproperty.window == requestor &&
                 event.xproperty.atom == property && event.xproperty.state == PropertyDelete && !finished_) {
        // The first deletion takes the INCR notice, each further one a piece.
        if (std::exchange(noticeTaken, true)) ++taken_;
        nextPieceAt = std::chrono::steady_clock::now() + pace_;
        pieceDue = true;
      } else if (event.type == DestroyNotify && event.xdestroywindow.window == requestor) {
        requestorGone_ = true;
        requestor = None;
        // A write to a window that is gone would raise an X error, and Xlib's default handler for
        // those exits the process.
        pieceDue = false;
      }
    }
    if (pieceDue && std::chrono::steady_clock::now() >= nextPieceAt) {
      pieceDue = false;
      const bool last = taken_ == pieces_;
      XChangeProperty(display, requestor, property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>("a"), last ? 0 : 1);
      finished_ = last;
      XFlush(display);
    }
  }
  XCloseDisplay(display);
}

}  // namespace kov::test
