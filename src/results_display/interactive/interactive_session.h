// The one interactive session of the process: the image that the image tab shows, and runs of a worker step on it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "kov/kov.h"
#include "platform/ui/mailbox.h"
#include "platform/ui/window.h"
#include "results_display/list/result_row_list.h"

namespace kov::pat {

class CResultControl;
class CTabImage;
class COkCancelInteractiveDialog;

// What a run sends to the dialog's context view, in this order, each waiting until it has been handled.
enum class SessionMessage : int {
  kStart = 0x81F4,        // on the dialog's thread, after its buttons were disabled
  kThreadBegin = 0x81F6,  // from here on from the worker, with the step block
  kStepReady = 0x81F8,    // the step's image and overlay are in the block: work on them now
  kStepPolled = 0x81F9,   // after the host's stop request was read
  kThreadDone = 0x81F7,   // the step's buffers have been freed
  kEnd = 0x81F5,          // last, after the buttons were enabled again
};
// Sent to the context view after the image tab has shown a new image.
inline constexpr int kImageLoadedMessage = 0x8004;

inline constexpr int kOverlayColourCount = 8;
using OverlayColours = std::array<int64_t, kOverlayColourCount>;

struct SessionDisplay;

// What a step works on. Valid while a message that carries it is being handled.
struct SessionStepBlock {
  KovId imageBuffer = 0;  // the loaded image, or a child of it cut to the selection
  uint64_t reserved1 = 0;
  KovId overlayBuffer = 0;  // the display's overlay, or a child of it cut to the selection
  std::wstring name;        // of the image source
  int64_t reserved2 = -1;
  int64_t transparentColour = 0;
  OverlayColours colours{};
  bool flag = false;
  const SessionDisplay* displayRecord = nullptr;
};

// A window that the user of the interactive dialog supplies; it receives the messages of a run.
class InteractiveView : public ui::Window {
 public:
  // `step` is null for kStart, kEnd and kImageLoadedMessage.
  virtual void OnInteractiveMessage(int message, SessionStepBlock* step) = 0;
};

// The image that the image tab shows.
struct SessionSource {
  KovId displayedBuffer = 0;  // the copy that the display shows
  KovId imageBuffer = 0;      // the image as loaded
  uint64_t reserved = 0;
  std::wstring name;  // of the file, without folder and extension; empty for a host buffer

  std::wstring GetName() const { return name; }
  void SetName(std::wstring newName) { name = std::move(newName); }
};

// The display of the image tab. It owns nothing.
struct SessionDisplay {
  KovId display = 0;
  KovId overlay = 0;
  CTabImage* owner = nullptr;
  int64_t transparentColour = 0;
  OverlayColours colours{};

  void ClearOverlay() const;
  void MarkOverlayModified() const;
  void AttachDisplay();
  // The owner's selection in image pixels, first and last column and row included.
  void GetSelection(ui::Rect& out) const;
  bool HasSelection() const;
  void SetHasSelection(bool flag) const;
  // New children cut to a rectangle of image pixels, or to the owner's selection when none is given.
  KovId ImageChild(KovId buffer, const ui::Rect* rect) const;
  KovId OverlayChild(const ui::Rect* rect);
  void GetColours(int64_t& transparent, OverlayColours& out) const;
};

// One step's buffers. A child is 0 when the step works on the whole buffer; the item owns its children.
struct SessionItem {
  KovId imageChild = 0;
  KovId overlayChild = 0;
  std::array<uint64_t, 3> reserved{};
  SessionDisplay* display = nullptr;
};

struct SessionThreadParams {
  InteractiveView* window = nullptr;  // the dialog's context view
  uint64_t startArgument = 0;
  SessionStepBlock step;
  bool useSelection = true;
  std::optional<ui::Rect> selection;  // in image pixels, as it was at the start
  SessionSource source;               // copies, as they were at the start
  SessionDisplay display;
};

// Only the thread that installed the session uses it, apart from the worker of a run.
class InteractiveSession {
 public:
  InteractiveSession();
  // Waits for a run to end.
  ~InteractiveSession();
  InteractiveSession(const InteractiveSession&) = delete;
  InteractiveSession& operator=(const InteractiveSession&) = delete;

  // Starts one run of the worker. False, with nothing done, without a dialog or an image, during a run, or when no
  // thread can be had.
  bool Start(uint64_t argument);
  bool RequestStop() {
    stopRequested_ = true;
    return true;
  }
  bool IsStopRequested() const { return stopRequested_; }
  bool IsRunning() const { return running_; }
  void SetRunning(bool flag) { running_ = flag; }
  // Returns when the worker of a run has ended; on the dialog's thread it serves the run's messages meanwhile. Neither
  // this nor SetDialog may be called while one of those messages is being handled.
  void WaitForRun();

  void MarkItem(ResultRowList<SessionSource*>& list) const;
  void ClearOverlays() const;
  CResultControl* GetResultsControl() const { return resultsControl_; }
  void SetResultsControl(CResultControl* control) { resultsControl_ = control; }
  bool NeedsResults(const int64_t* count) const { return *count <= 0 && resultsControl_ != nullptr; }
  static void QueryDisplayBounds(KovId display, int64_t& maximum, int64_t& minimum);

  KovId System() const { return system_; }
  void SetSystem(KovId system) { system_ = system; }
  SessionSource* Source() const { return source_; }
  SessionDisplay* Display() const { return display_; }
  // The image tab's records, or null for none.
  void SetImage(SessionSource* source, SessionDisplay* display) {
    source_ = source;
    display_ = display;
  }
  COkCancelInteractiveDialog* Dialog() const { return dialog_; }
  // Also names the thread that the worker sends to: the caller's. Waits for a run to end.
  void SetDialog(COkCancelInteractiveDialog* dialog);

 private:
  void ThreadProc();
  void RunStep();
  void SendToView(SessionMessage message, SessionStepBlock* step);
  void EnableDialog(bool enable);

  KovId system_ = 0;
  SessionSource* source_ = nullptr;
  SessionDisplay* display_ = nullptr;
  std::atomic<bool> running_ = false;
  std::atomic<bool> stopRequested_ = false;
  std::atomic<bool> workerDone_ = true;
  COkCancelInteractiveDialog* dialog_ = nullptr;
  std::shared_ptr<ui::Mailbox> dialogThread_;
  std::thread::id dialogThreadId_;
  SessionThreadParams params_;
  CResultControl* resultsControl_ = nullptr;
  std::thread worker_;
};

// Installs the session of the process. A second one is refused with K_ERROR_THREAD.
bool ShowInteractive(uint64_t opcode);
InteractiveSession* GetInteractiveSession();
void DestroyInteractiveSession();
void SetSessionSystem(KovId system);
SessionSource* GetSessionSource();
SessionDisplay* GetSessionDisplay(int64_t unused = 0);
bool SystemHasFeatureBits(KovId system, int64_t mask);

// Without a selection, or with `useSelection` false, the whole buffers are handed out.
SessionItem* BuildSessionItem(const SessionSource& source, SessionDisplay& display,
                              const std::optional<ui::Rect>& selection, KovId* image, KovId* overlay,
                              bool useSelection);
void ReleaseSessionItem(SessionItem* item, bool markOverlay);
void FreeBufferIfAny(KovId& buffer);

}  // namespace kov::pat
