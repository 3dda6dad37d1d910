/*
 * Joins a result list and five buttons in one dialog that can run modally or be created at once
 * and shown later. The caller fills the list and sets the caption through the public methods; the
 * buttons forward to the list or end the dialog. The size handlers share the last client size, the
 * dragged edge and a flag that holds back layout until initialisation.
 */
#pragma once

#include <string>
#include <utility>

#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"
#include "results_display/list/result_control.h"

namespace kov::pat {

// The results window: a list, and beside it the buttons that copy, delete and close.
class CResultsDialog final : public ui::Dialog {
 public:
  enum class Creation {
    kLater,     // by RunModal
    kModeless,  // at once, hidden until Show
  };

  explicit CResultsDialog(Creation creation = Creation::kLater);

  // Must come before the window is created.
  void SetCaption(std::wstring caption) { caption_ = std::move(caption); }
  CResultControl& ResultList() { return resultList_; }
  void Show();

 private:
  void OnCreate() override;
  void OnInitDialog() override;
  void OnSizing(ui::SizingEdge edge) override { sizingEdge_ = edge; }
  void OnSize(ui::SizeType type, ui::Size size) override;
  void OnDestroy() override { initialized_ = false; }
  // Before initialisation the minimum is not yet computed, so the base class answers.
  ui::Size OnGetMinMaxInfo() const override { return initialized_ ? minTrackSize_ : Dialog::OnGetMinMaxInfo(); }

  void DoDataExchange();
  void FollowSize(int dx, int dy);
  static void MoveControlBy(ui::Window& control, int dx, int dy) { control.MoveBy(dx, dy); }
  void ResizeList(int dx, int dy) { resultList_.GrowBy(dx, dy); }

  void CopyRows(bool withHeaders) { resultList_.CopyToClipboard(withHeaders); }
  void OnCopy() { CopyRows(false); }
  void OnCopyWithHeaders() { CopyRows(true); }
  void OnDelete() { resultList_.DeleteSelectedRows(); }
  void OnDeleteAll() { resultList_.DeleteAllRows(); }
  // Closing takes the same path as OK.
  void OnCloseButton() { OnOK(); }

  std::wstring caption_;
  ui::Size lastClientSize_;
  ui::SizingEdge sizingEdge_ = ui::SizingEdge::kUnknown;
  // True from OnInitDialog to OnDestroy, the span in which size changes may move the controls.
  bool initialized_ = false;
  ui::Size minTrackSize_;
  ui::Button copyButton_;
  ui::Button copyWithHeadersButton_;
  ui::Button deleteButton_;
  ui::Button deleteAllButton_;
  ui::Button closeButton_;
  CResultControl resultList_;
};

}  // namespace kov::pat
