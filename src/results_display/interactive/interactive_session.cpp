/*
 * Runs one step on the image tab's image in a worker thread, and reports its stages to the
 * dialog's view through the mailbox of the dialog's thread. SetImage and SetDialog must come
 * before Start, which copies the records into the parameters that ThreadProc and RunStep then use.
 * Each message blocks the worker until it is handled, so a wait on the dialog's thread has to
 * serve the mailbox before it joins. The functions at the end install, look up and destroy the one
 * session of the process.
 */
#include "results_display/interactive/interactive_session.h"

#include <system_error>

#include "host/host_api.h"
#include "results_display/interactive/ok_cancel_dialog.h"
#include "results_display/interactive/tab_image.h"

namespace kov::pat {
namespace {

std::atomic<InteractiveSession*> theSession = nullptr;
std::atomic<std::thread::id> ownerThread;

constexpr wchar_t kSecondSessionTitle[] = L"Thread error";
constexpr wchar_t kSecondSessionMessage[] = L"It is impossible to show interactives dialogs in differents threads.";

bool IsEmptySelection(const ui::Rect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Both edges are included, hence the + 1: columns 2 to 5 make a child 4 wide.
KovId ChildOf(KovId parent, const ui::Rect& rect) {
  return HostBufChild2d(parent, {rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1});
}

}  // namespace

// --- The records ---

void SessionDisplay::ClearOverlay() const {
  if (overlay != 0) HostBufClear(overlay, static_cast<double>(transparentColour));
}

void SessionDisplay::MarkOverlayModified() const { HostBufControl(overlay, BufItem::kChanged, K_DEFAULT); }

void SessionDisplay::AttachDisplay() {
  display = owner != nullptr ? owner->DisplayId() : 0;
  overlay = HostDispInquire(display, DispItem::kOverlay);
}

void SessionDisplay::GetSelection(ui::Rect& out) const {
  out = {};
  if (owner != nullptr) owner->Drawing().GetSelectionInImage(out, owner->Zoom());
}

bool SessionDisplay::HasSelection() const { return owner != nullptr && owner->Drawing().HasSelection(); }

void SessionDisplay::SetHasSelection(bool flag) const {
  if (owner != nullptr) owner->Drawing().SetHasSelection(flag);
}

// The child is a host buffer of its own, which the caller has to free.
KovId SessionDisplay::ImageChild(KovId buffer, const ui::Rect* rect) const {
  ui::Rect selection;
  if (rect == nullptr) GetSelection(selection);
  return ChildOf(buffer, rect != nullptr ? *rect : selection);
}

KovId SessionDisplay::OverlayChild(const ui::Rect* rect) {
  // The overlay may not have been looked up yet, so it is fetched on first need.
  if (overlay == 0) AttachDisplay();
  return ImageChild(overlay, rect);
}

void SessionDisplay::GetColours(int64_t& transparent, OverlayColours& out) const {
  transparent = transparentColour;
  out = colours;
}

SessionItem* BuildSessionItem(const SessionSource& source, SessionDisplay& display,
                              const std::optional<ui::Rect>& selection, KovId* image, KovId* overlay,
                              bool useSelection) {
  auto* item = new SessionItem{.display = &display};
  // Only children are recorded in the item. When whole buffers are handed out its fields stay 0,
  // so ReleaseSessionItem leaves the image and the overlay alone.
  if (useSelection && selection && !IsEmptySelection(*selection)) {
    if (image != nullptr) *image = item->imageChild = display.ImageChild(source.imageBuffer, &*selection);
    if (overlay != nullptr) *overlay = item->overlayChild = display.OverlayChild(&*selection);
  } else {
    if (image != nullptr) *image = source.imageBuffer;
    if (overlay != nullptr) *overlay = display.overlay;
  }
  return item;
}

void ReleaseSessionItem(SessionItem* item, bool markOverlay) {
  // The mark goes on the display's whole overlay, even when the step drew in a child of it.
  if (markOverlay) item->display->MarkOverlayModified();
  FreeBufferIfAny(item->imageChild);
  FreeBufferIfAny(item->overlayChild);
  delete item;
}

void FreeBufferIfAny(KovId& buffer) {
  if (buffer != 0) HostBufFree(buffer);
  buffer = 0;
}

// --- The session ---

InteractiveSession::InteractiveSession() = default;

// The worker uses the members, and destroying a std::thread that is still joinable would end the
// process.
InteractiveSession::~InteractiveSession() { WaitForRun(); }

void InteractiveSession::SetDialog(COkCancelInteractiveDialog* dialog) {
  WaitForRun();  // the worker reads both
  dialog_ = dialog;
  dialogThread_ = ui::Mailbox::OfThisThread();
  dialogThreadId_ = std::this_thread::get_id();
}

bool InteractiveSession::Start(uint64_t argument) {
  // The worker of the last run may still be on its way out; it may be sending kEnd, which may start the next run.
  if (display_ == nullptr || source_ == nullptr || dialog_ == nullptr || running_ || !workerDone_) return false;
  // The worker has set workerDone_, so this waits only for its last few instructions. Assigning to
  // a thread that is still joinable would end the process.
  if (worker_.joinable()) worker_.join();
  stopRequested_ = false;
  dialog_->EnableCloseBox(false);

  // The worker sees the image as it is now, and touches nothing of the dialog's.
  params_.window = dialog_->GetContextView();
  params_.startArgument = argument;
  params_.useSelection = true;
  params_.source = *source_;
  params_.display = *display_;
  if (params_.display.overlay == 0) params_.display.AttachDisplay();
  ui::Rect selection;
  display_->GetSelection(selection);
  params_.selection = display_->HasSelection() ? std::optional(selection) : std::nullopt;
  // Set before kStart goes out, so that a handler of kStart that calls Start is refused.
  running_ = true;

  SendToView(SessionMessage::kStart, nullptr);
  // Must come before the thread exists. Cleared afterwards, it could wipe out the mark of a worker
  // that had already finished, and WaitForRun would never return.
  workerDone_ = false;
  try {
    worker_ = std::thread([this] { ThreadProc(); });
  } catch (const std::system_error&) {
    // No worker will do this now. The view has been sent kStart, so it gets its kEnd here.
    workerDone_ = true;
    running_ = false;
    dialog_->EnableCloseBox(true);
    SendToView(SessionMessage::kEnd, nullptr);
    return false;
  }
  return true;
}

void InteractiveSession::WaitForRun() {
  if (!worker_.joinable()) return;
  // Elsewhere the dialog's own loop serves the worker.
  if (dialogThread_ && std::this_thread::get_id() == dialogThreadId_) {
    // A plain join would deadlock here: the worker waits for this thread to handle its messages,
    // and this thread would wait for the worker.
    dialogThread_->ServeUntil([this] { return workerDone_.load(); });
  }
  worker_.join();
}

void InteractiveSession::ThreadProc() {
  SessionStepBlock& step = params_.step;
  step.name = params_.source.name;
  params_.display.GetColours(step.transparentColour, step.colours);
  step.displayRecord = &params_.display;
  step.flag = false;
  step.imageBuffer = 0;
  SendToView(SessionMessage::kThreadBegin, &step);
  RunStep();
  SendToView(SessionMessage::kThreadDone, &step);
  EnableDialog(true);
  // Cleared before kEnd, so that its handler finds the session no longer running.
  running_ = false;
  SendToView(SessionMessage::kEnd, nullptr);
  // Only after kEnd has been handled. Set earlier, it could end the serving in WaitForRun while
  // the worker still needs this message handled, and the join would hang.
  workerDone_ = true;
  // Makes a waiting ServeUntil test workerDone_ again.
  if (dialogThread_) dialogThread_->Wake();
}

void InteractiveSession::RunStep() {
  SessionStepBlock& step = params_.step;
  SessionItem* item = BuildSessionItem(params_.source, params_.display, params_.selection, &step.imageBuffer,
                                       &step.overlayBuffer, params_.useSelection);
  step.reserved2 = 0;
  step.reserved1 = 0;
  // The view does the step's work while it handles this message. The buffers stay valid through
  // kStepPolled and are freed at the end of this method.
  SendToView(SessionMessage::kStepReady, &step);
  // An answer of 0 leaves an earlier RequestStop standing; Start clears the flag for the next run.
  if (HostAppFlagInquire(AppFlag::kStopRequested) != 0) stopRequested_ = true;
  SendToView(SessionMessage::kStepPolled, &step);
  ReleaseSessionItem(item, true);
}

void InteractiveSession::SendToView(SessionMessage message, SessionStepBlock* step) {
  InteractiveView* view = params_.window;
  if (view == nullptr || !dialogThread_) return;
  // Capturing by reference works because Send returns only after the message has been handled.
  dialogThread_->Send([&] { view->OnInteractiveMessage(static_cast<int>(message), step); });
}

void InteractiveSession::EnableDialog(bool enable) {
  COkCancelInteractiveDialog* dialog = dialog_;
  if (dialog != nullptr && dialogThread_) dialogThread_->Send([&] { dialog->EnableCloseBox(enable); });
}

void InteractiveSession::MarkItem(ResultRowList<SessionSource*>& list) const {
  list.Clear();
  if (source_ != nullptr) list.PushPointer(source_);
}

void InteractiveSession::ClearOverlays() const {
  ResultRowList<SessionSource*> list;
  MarkItem(list);
  // The list holds one source or none, so the overlay is cleared at most once. display_ is used
  // without a test, so SetImage must give both records or neither.
  for (SessionSource* source [[maybe_unused]] : list) display_->ClearOverlay();
}

void InteractiveSession::QueryDisplayBounds(KovId display, int64_t& maximum, int64_t& minimum) {
  // The range covers image and overlay together: values 0 to 200 shown and 50 to 255 in the
  // overlay give 0 to 255.
  minimum = std::min(HostDispInquire(display, DispItem::kLowestShownValue),
                     HostDispInquire(display, DispItem::kLowestOverlayValue));
  maximum = std::max(HostDispInquire(display, DispItem::kHighestShownValue),
                     HostDispInquire(display, DispItem::kHighestOverlayValue));
}

// --- The process's session ---

bool ShowInteractive(uint64_t opcode [[maybe_unused]]) {
  // The owning thread passes this test as well, but the exchange below succeeds only from null, so
  // an installed session is never replaced. The exchange also settles a race between two threads
  // that both saw null.
  if (theSession == nullptr || ownerThread.load() == std::this_thread::get_id()) {
    auto session = std::make_unique<InteractiveSession>();
    InteractiveSession* expected = nullptr;
    if (theSession.compare_exchange_strong(expected, session.get())) {
      ownerThread = std::this_thread::get_id();
      static_cast<void>(session.release());  // theSession owns it now
      return true;
    }
  }
  HostReportError(ErrorCode::kThread, kSecondSessionTitle, kSecondSessionMessage);
  return false;
}

InteractiveSession* GetInteractiveSession() { return theSession; }

// The pointer becomes null before the destructor runs, so handlers that are served while it waits
// for a run get null from GetInteractiveSession.
void DestroyInteractiveSession() { delete theSession.exchange(nullptr); }

void SetSessionSystem(KovId system) {
  if (InteractiveSession* session = GetInteractiveSession()) session->SetSystem(system);
}

SessionSource* GetSessionSource() {
  const InteractiveSession* session = GetInteractiveSession();
  return session != nullptr ? session->Source() : nullptr;
}

SessionDisplay* GetSessionDisplay(int64_t /*unused*/) {
  const InteractiveSession* session = GetInteractiveSession();
  return session != nullptr ? session->Display() : nullptr;
}

bool SystemHasFeatureBits(KovId /*system*/, int64_t mask) {
  // All bits of the mask must be set: with feature bits 4, mask 6 gives false. A mask of 0 gives
  // true.
  return (HostSysInquire(SystemItem::kFeatureBits) & mask) == mask;
}

}  // namespace kov::pat
