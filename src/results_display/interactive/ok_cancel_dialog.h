// The dialog of the interactive mode: OK, Cancel and Open... beside a view of its user's and, on a second tab, the
// image tab alone or above a results list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kov/kov.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/panel.h"
#include "platform/ui/controls/size_grip.h"
#include "platform/ui/controls/tabs.h"
#include "platform/ui/dialog.h"
#include "results_display/interactive/interactive_session.h"
#include "results_display/interactive/tab_image.h"
#include "results_display/list/result_control.h"
#include "results_display/pane_frame_ctrl.h"

namespace kov::pat {

// The panes of the second tab. It owns them.
class InteractiveFrame {
 public:
  InteractiveFrame() = default;
  ~InteractiveFrame();
  InteractiveFrame(const InteractiveFrame&) = delete;
  InteractiveFrame& operator=(const InteractiveFrame&) = delete;

  // In `frameWindow`, which must be in an open dialog.
  void Create(ui::Window& frameWindow, const ui::Rect& rect, bool withResults);
  // Only the image-only layout follows.
  void ResizeBy(int dx, int dy);
  void SetWindowPos(const ui::Rect& bounds) { mainWindow_->SetBounds(bounds); }
  void ShowWindow(bool show) { mainWindow_->SetVisible(show); }
  bool LoadImageFile(const std::wstring& path) { return imageTab_->LoadImageFile(path); }

  ui::Window& MainWindow() const { return *mainWindow_; }
  CTabImage& ImageTab() const { return *imageTab_; }
  // Null in the image-only layout.
  CResultControl* ResultsPane() const { return resultsPane_.get(); }
  CPaneFrameCtrl& PaneHost() { return paneHost_; }

 private:
  void CreatePanes(ui::Window& frameWindow, const ui::Rect& rect);
  void CreateImageOnly(ui::Window& frameWindow, const ui::Rect& rect);

  ui::Window* mainWindow_ = nullptr;
  CPaneFrameCtrl paneHost_;
  std::unique_ptr<CTabImage> imageTab_;
  std::unique_ptr<CResultControl> resultsPane_;
  bool withResults_ = false;
};

class COkCancelInteractiveDialog final : public ui::Dialog {
 public:
  COkCancelInteractiveDialog();
  ~COkCancelInteractiveDialog() override;

  // What the user sets before the dialog opens.
  struct Configuration {
    InteractiveView* contextView = nullptr;  // must outlive the dialog's windows
    ui::Size contextSize;                    // of the context view, in dialog units
    int contextTemplate = 0;                 // the context view's id
    std::wstring caption;
    bool hideCancel = false;
    bool hideOpen = false;  // also selects the tabbed layout
    bool tabbed = false;
    bool showOpen = false;  // in the tabbed layout
    bool resizable = false;
    bool withResults = false;    // the image tab above a results list
    bool selectionMode = false;  // other tab titles, and no Open...
    int bandCount = 1;           // of the image tab's buffers
    KovId startBuffer = 0;       // shown in the image tab at first
  };
  Configuration configuration;

  // Each false adds a request to disable OK, Cancel, Open... and the close box; each true withdraws one.
  void EnableCloseBox(bool enable);
  bool IsTabbed() const { return configuration.tabbed; }
  InteractiveView* GetContextView() const { return configuration.contextView; }
  int GetBandCount() const { return configuration.bandCount; }
  bool Accepted() const { return accepted_; }
  // Null before the dialog is open and in the single-page layout.
  InteractiveFrame* Frame() const { return frame_.get(); }
  ui::Tabs& TabControl() { return tabs_; }
  ui::Window& FrameWindow() { return frameWindow_; }
  ui::Button& OkButton() { return ok_; }
  ui::Button& CancelButton() { return cancel_; }
  ui::Button& OpenButton() { return open_; }
  ui::SizeGrip& SizeGrip() { return sizeGrip_; }

 private:
  void OnCreate() override { DoDataExchange(); }
  void OnInitDialog() override;
  void OnDestroy() override;
  void OnOK() override;
  void OnCancel() override;
  void OnClose() override;
  void OnSizing(ui::SizingEdge edge) override { sizingEdge_ = edge; }
  void OnSize(ui::SizeType type, ui::Size size) override;
  ui::Size OnGetMinMaxInfo() const override { return initialised_ ? minTrackSize_ : Dialog::OnGetMinMaxInfo(); }

  void DoDataExchange();
  bool IsBusy() const { return disableCount_ > 0; }
  ui::Size MeasureContext() const;
  void CreateContent();
  void CreateContentSimple();
  void AddSizeGrip();
  void AttachContextView(ui::Rect bounds);
  void FitClientTo(const ui::Window& lastButton, int width, int minimumHeight);
  void OnTabSelChange();
  void OnOpen();
  void TellWhyNotLoaded();
  void FitFrameToContextView();
  static void MoveControlBy(ui::Window& control, int dx, int dy) { control.MoveBy(dx, dy); }
  static void ResizeControlBy(ui::Window& control, int dx, int dy) { control.GrowBy(dx, dy); }

  std::unique_ptr<InteractiveFrame> frame_;
  ui::Panel frameWindow_;
  ui::Tabs tabs_;
  ui::SizeGrip sizeGrip_;
  ui::Button ok_;
  ui::Button cancel_;
  ui::Button open_;
  bool accepted_ = false;
  std::atomic<int64_t> disableCount_ = 0;
  ui::SizingEdge sizingEdge_ = ui::SizingEdge::kUnknown;
  ui::Size lastClientSize_;
  ui::Rect paneRect_;
  bool initialised_ = false;
  ui::Size minTrackSize_;
};

}  // namespace kov::pat
