/*
 * Builds the dialog in one of two layouts chosen from `configuration`: a single page holding the
 * context view, or two tabs where that view and the panes share one frame window and take turns
 * being visible. OnInitDialog lays everything out once; afterwards OnSize shifts it by the change
 * in client size, and OnTabSelChange brings the page being shown up to date. The session holds
 * plain pointers to the dialog and to its results list, so teardown withdraws them. While disable
 * requests are outstanding, OK, Cancel and close are ignored.
 */
#include "results_display/interactive/ok_cancel_dialog.h"

#include <algorithm>

#include "host/host_api.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "results_display/resources/interactive_resources.h"

namespace kov::pat {
namespace {

constexpr int kSizeGripHeight = 20;
// Must match the order of the AddTab calls in CreateContent, where this page comes second.
constexpr int kImageTab = 1;

// First the formats that load, then all that the dialog has always offered.
constexpr ui::FileFilter kImageFilters[] = {
    {L"PNG, JPEG, BMP or PGM", L"*.png;*.jpg;*.jpeg;*.jpe;*.bmp;*.pgm"},
    {L"Image File", L"*.raw;*.img;*.kim;*.tif;*.tiff;*.bmp;*.jp2;*.jpc;*.j2k;*.j2c;*.jpg;*.jpeg;*.jpe"},
};
constexpr ui::FileDialogOptions kOpenImageOptions{
    .mode = ui::FileDialogMode::kOpen,
    .title = L"Open",
    .filters = kImageFilters,
};

// Clears the session's pointer only if it still names this pane, so a frame that goes late does
// not unhook another frame's list.
void ForgetFromSession(const CResultControl* pane) {
  InteractiveSession* session = GetInteractiveSession();
  if (session != nullptr && pane != nullptr && session->GetResultsControl() == pane)
    session->SetResultsControl(nullptr);
}

}  // namespace

// --- The panes ---

InteractiveFrame::~InteractiveFrame() { ForgetFromSession(resultsPane_.get()); }

// Until this has run, mainWindow_ and imageTab_ are null, and the members that use them do not
// check.
void InteractiveFrame::Create(ui::Window& frameWindow, const ui::Rect& rect, bool withResults) {
  withResults_ = withResults;
  if (withResults) {
    CreatePanes(frameWindow, rect);
  } else {
    CreateImageOnly(frameWindow, rect);
  }
}

// The starting sizes go by thirds: a 300 by 300 rectangle gives the image tab 200 by 200 and the
// list 90 by 88.
void InteractiveFrame::CreatePanes(ui::Window& frameWindow, const ui::Rect& rect) {
  paneHost_.Attach(frameWindow, rect);
  paneHost_.SetLiveTracking(false);
  const int width = rect.Width();
  const int height = rect.Height();
  imageTab_ = std::make_unique<CTabImage>();
  imageTab_->Attach(paneHost_, ui::Rect::At(0, 0, 2 * width / 3, 2 * height / 3));
  resultsPane_ = std::make_unique<CResultControl>();
  resultsPane_->Create(paneHost_, ui::Rect::At(0, 0, width / 3 - 10, height / 3 - 12));
  resultsPane_->SetVisible(true);
  resultsPane_->InitImageList(true);
  paneHost_.SetPanes(*imageTab_, *resultsPane_);
  paneHost_.SetUpperHeight(2 * height / 3);
  if (InteractiveSession* session = GetInteractiveSession()) session->SetResultsControl(resultsPane_.get());
  mainWindow_ = &paneHost_;
}

void InteractiveFrame::CreateImageOnly(ui::Window& frameWindow, const ui::Rect& rect) {
  imageTab_ = std::make_unique<CTabImage>();
  imageTab_->SetId(resources::kImageTabId);
  imageTab_->Attach(frameWindow, rect);
  // This layout has no list, so one registered earlier must not stay with the session.
  if (InteractiveSession* session = GetInteractiveSession()) session->SetResultsControl(nullptr);
  mainWindow_ = imageTab_.get();
}

void InteractiveFrame::ResizeBy(int dx, int dy) {
  if (!withResults_) mainWindow_->GrowBy(dx, dy);
}

// --- The dialog ---

COkCancelInteractiveDialog::COkCancelInteractiveDialog() : Dialog(resources::kInteractiveDialog) {
  ok_.onClick = [this] { OnOK(); };
  cancel_.onClick = [this] { OnCancel(); };
  open_.onClick = [this] { OnOpen(); };
  tabs_.onSelectionChange = [this] { OnTabSelChange(); };
}

// Destroyed here, while the members still exist and virtual calls still reach this class; neither
// holds in the base destructor.
COkCancelInteractiveDialog::~COkCancelInteractiveDialog() { Destroy(); }

void COkCancelInteractiveDialog::DoDataExchange() {
  ok_.Attach(*this, resources::kOkButton);
  cancel_.Attach(*this, resources::kCancelButton);
  open_.Attach(*this, resources::kOpenButton);
  SetDefaultButton(ok_);
}

void COkCancelInteractiveDialog::OnInitDialog() {
  SetResizable(configuration.resizable);
  if (configuration.tabbed || configuration.hideOpen) {
    CreateContent();
  } else {
    CreateContentSimple();
  }
  if (configuration.resizable) AddSizeGrip();
  sizingEdge_ = ui::SizingEdge::kUnknown;
  // Set once the layout is complete, because OnSize would otherwise shift controls that are still
  // being placed.
  initialised_ = true;
  // Taken last, size grip included, so the size at opening becomes the smallest one
  // OnGetMinMaxInfo reports.
  minTrackSize_ = ClientSize();
}

ui::Size COkCancelInteractiveDialog::MeasureContext() const {
  return Measure().FromDialogUnits(configuration.contextSize);
}

void COkCancelInteractiveDialog::AttachContextView(ui::Rect bounds) {
  InteractiveView* view = configuration.contextView;
  if (view == nullptr) return;
  view->SetId(configuration.contextTemplate);
  view->Attach(frameWindow_, bounds);
}

// The buttons stand 3 pixels inside `width` plus their own width, which leaves that margin on the
// right. The height grows if the last button would not fit: with its bottom at 150 and a minimum
// of 141, it becomes 153.
void COkCancelInteractiveDialog::FitClientTo(const ui::Window& lastButton, int width, int minimumHeight) {
  Resize({width + lastButton.Bounds().Width(), std::max(minimumHeight, lastButton.Bounds().bottom + 3)});
}

// A context of 200 by 100 pixels puts the tabs at (5, 5) to (215, 136), the frame window at (10,
// 31) to (210, 131) and the buttons at x = 227.
void COkCancelInteractiveDialog::CreateContent() {
  const auto [w, h] = MeasureContext();
  frame_ = std::make_unique<InteractiveFrame>();
  tabs_.SetId(resources::kTabsId);
  tabs_.Attach(*this, ui::Rect{5, 5, w + 15, h + 36});
  tabs_.AddTab(configuration.selectionMode ? L"Sel. Operation" : L"Context");
  tabs_.AddTab(configuration.selectionMode ? L"Results" : L"Image");
  tabs_.SetSelection(0);

  frameWindow_.Attach(*this, ui::Rect{10, 31, w + 10, h + 31});
  // The view and the panes cover the same rectangle of the same parent, so one of them has to be
  // hidden at any time.
  AttachContextView({0, 0, w, h});
  frame_->Create(frameWindow_, {0, 0, w, h}, configuration.withResults);
  paneRect_ = {0, 0, w, h};
  if (configuration.contextView != nullptr) configuration.contextView->SetVisible(true);
  frame_->ShowWindow(false);

  const bool placesOpen = configuration.showOpen && !configuration.selectionMode;
  for (ui::Button* button : {&ok_, &cancel_, &open_}) button->MoveTo({w + 27, button->Bounds().top});
  open_.SetVisible(placesOpen);
  FitClientTo(placesOpen ? open_ : cancel_, w + 30, h + 41);

  SetText(configuration.caption);
  tabs_.Lower();
  // Raised in reverse, so that OK ends up in front, then Cancel, then Open.
  for (ui::Button* button : {&open_, &cancel_, &ok_}) button->Raise();
  if (configuration.hideCancel) cancel_.SetVisible(false);
  if (configuration.hideOpen) open_.SetVisible(false);
  if (configuration.startBuffer != 0) frame_->ImageTab().ShowBuffer(configuration.startBuffer);
}

// Leaves frame_ null and the tabs unattached; OnOpen and OnSize test for that.
void COkCancelInteractiveDialog::CreateContentSimple() {
  const auto [w, h] = MeasureContext();
  frameWindow_.Attach(*this, ui::Rect{0, 0, w, h});
  AttachContextView({0, 0, w, h});
  for (ui::Button* button : {&ok_, &cancel_}) button->MoveTo({w + 8, button->Bounds().top});
  open_.SetVisible(false);
  FitClientTo(cancel_, w + 11, h);
  SetText(configuration.caption);
  for (ui::Window* window : {static_cast<ui::Window*>(&cancel_), static_cast<ui::Window*>(&ok_),
                             static_cast<ui::Window*>(configuration.contextView)}) {
    if (window == nullptr) continue;
    window->Raise();
    window->SetVisible(true);
  }
  if (configuration.hideCancel) cancel_.SetVisible(false);
}

// Adds a strip below the finished layout instead of covering it: a client height of 141 becomes
// 161, with the grip at y = 141.
void COkCancelInteractiveDialog::AddSizeGrip() {
  Resize({ClientSize().width, ClientSize().height + kSizeGripHeight});
  sizeGrip_.SetId(resources::kSizeGripId);
  sizeGrip_.Attach(*this, ui::Rect::At(0, ClientSize().height - kSizeGripHeight, ClientSize().width, kSizeGripHeight));
}

// Requests are counted, so after two calls with false it takes two with true to enable the buttons
// again. A surplus true at zero is ignored and does not cancel a later false.
void COkCancelInteractiveDialog::EnableCloseBox(bool enable) {
  if (enable) {
    if (disableCount_ > 0) --disableCount_;
  } else {
    ++disableCount_;
  }
  const bool idle = disableCount_ == 0;
  for (ui::Button* button : {&ok_, &cancel_, &open_}) button->SetEnabled(idle);
  SetCloseBoxEnabled(idle);
}

void COkCancelInteractiveDialog::OnDestroy() {
  InteractiveSession* session = GetInteractiveSession();
  if (session != nullptr && session->Dialog() == this) {
    session->WaitForRun();  // its worker sends to our view, and enables our buttons
    session->SetDialog(nullptr);
  }
  // Comes after the wait, since this destroys the image tab and with it the buffers a run may be
  // using.
  frame_.reset();
  initialised_ = false;
}

void COkCancelInteractiveDialog::OnOK() {
  if (IsBusy()) return;
  // Set nowhere else, so Accepted() tells OK from every other way of closing.
  accepted_ = true;
  EndDialog(ui::DialogResult::kOk);
}

// Escape too is ignored during a run, as the greyed Cancel button says.
void COkCancelInteractiveDialog::OnCancel() {
  if (!IsBusy()) Dialog::OnCancel();
}

void COkCancelInteractiveDialog::OnClose() {
  if (!IsBusy()) Dialog::OnClose();
}

void COkCancelInteractiveDialog::OnTabSelChange() {
  InteractiveView* view = configuration.contextView;
  switch (tabs_.Selection()) {
    case 0:
      // OnSize leaves the frame window alone while this tab is selected, and paneRect_ may differ
      // from the view's size, so the window is fitted to the view again.
      if (configuration.resizable) FitFrameToContextView();
      frame_->ShowWindow(false);
      if (view != nullptr) view->SetVisible(true);
      return;
    case kImageTab:
      if (configuration.resizable) {
        // paneRect_ has collected the size changes made on the other tab. If the dialog grew 50
        // pixels wider there, a 200-pixel pane becomes 250 wide now.
        frameWindow_.Resize(paneRect_.Extent());
        frame_->MainWindow().Resize(paneRect_.Extent());
      }
      frame_->ImageTab().RefreshImageWindow();
      if (view != nullptr) view->SetVisible(false);
      frame_->ShowWindow(true);
      return;
    default:
      return;
  }
}

void COkCancelInteractiveDialog::FitFrameToContextView() {
  if (configuration.contextView != nullptr) frameWindow_.Resize(configuration.contextView->ClientSize());
}

void COkCancelInteractiveDialog::OnOpen() {
  const std::optional<std::wstring> path = ui::RunFileDialog(kOpenImageOptions);
  // The path is empty when the user cancels the file dialog.
  if (!path || !frame_) return;
  const bool loaded = frame_->LoadImageFile(*path);
  // The image tab is chosen even after a failure, because the attempt has already removed the
  // previous image.
  tabs_.Choose(kImageTab);
  if (!loaded) TellWhyNotLoaded();
}

// In the host's words, over the empty image tab.
void COkCancelInteractiveDialog::TellWhyNotLoaded() {
  const ErrorReport& error = HostLastError();
  // An image can be refused for its size alone, without any host call failing, and then there is
  // no host error to quote.
  if (error.code == ErrorCode::kNone) return ui::ShowMessage(L"Open", L"The image cannot be shown.");
  ui::ShowMessage(error.title, error.message);
}

void COkCancelInteractiveDialog::OnSize(ui::SizeType type, ui::Size size) {
  // Both values are exchanged before the early return, so the next call measures from the latest
  // size. The edge serves one resize only; a later one without OnSizing sees kUnknown.
  const ui::SizingEdge edge = std::exchange(sizingEdge_, ui::SizingEdge::kUnknown);
  const ui::Size last = std::exchange(lastClientSize_, size);
  if (!initialised_ || !configuration.resizable) return;
  const int dx = size.width - last.width;
  const int dy = size.height - last.height;
  paneRect_.right += dx;
  paneRect_.bottom += dy;
  for (ui::Button* button : {&ok_, &cancel_, &open_}) MoveControlBy(*button, dx, 0);
  if (tabs_.IsAttached()) {
    ResizeControlBy(tabs_, dx, dy);
    // On the first tab the frame window keeps the context view's size; paneRect_ above remembers
    // the change until the tab is switched.
    if (tabs_.Selection() != 0) {
      ResizeControlBy(frameWindow_, dx, dy);
      frame_->ResizeBy(dx, dy);
    }
  }

  using enum ui::SizingEdge;
  const bool restored = type == ui::SizeType::kRestored;
  // A corner drag, maximising, or a resize with no known edge can change both dimensions, so the
  // grip then moves down by dy and widens by dx. A drag on a single edge needs just one of the
  // two.
  const bool followsBoth =
      type == ui::SizeType::kMaximized || (restored && (edge == kUnknown || edge == kTopLeft || edge == kTopRight ||
                                                        edge == kBottomLeft || edge == kBottomRight));
  if (followsBoth || (restored && (edge == kTop || edge == kBottom))) MoveControlBy(sizeGrip_, 0, dy);
  if (followsBoth || (restored && (edge == kLeft || edge == kRight))) ResizeControlBy(sizeGrip_, dx, 0);
}

}  // namespace kov::pat
