/*
 * Builds the results window, wires its buttons to their handlers and keeps the layout in step with
 * the window size. Creation attaches the buttons and makes the list; initialisation computes the
 * smallest size from the placed buttons and lets size messages move the controls. OnSize then
 * turns a new size into a difference that FollowSize applies.
 */
#include "results_display/results_dialog.h"

#include "results_display/resources/results_resources.h"

namespace kov::pat {
namespace {

constexpr ui::Size kListSize{465, 370};  // at the standard resolution
constexpr int kMinimumWidth = 400;

}  // namespace

CResultsDialog::CResultsDialog(Creation creation)
    : Dialog(resources::kResultsDialog), caption_(resources::kResultsDialog.caption) {
  copyButton_.onClick = [this] { OnCopy(); };
  copyWithHeadersButton_.onClick = [this] { OnCopyWithHeaders(); };
  deleteButton_.onClick = [this] { OnDelete(); };
  deleteAllButton_.onClick = [this] { OnDeleteAll(); };
  closeButton_.onClick = [this] { OnCloseButton(); };
  // Last, so that the click handlers are in place before the window exists.
  if (creation == Creation::kModeless) Create();
}

void CResultsDialog::Show() {
  SetVisible(true);
  resultList_.RedrawNow();
}

void CResultsDialog::OnCreate() {
  DoDataExchange();
  resultList_.Create(*this, {0, 0, Measure().Scaled(kListSize.width), Measure().Scaled(kListSize.height)});
  resultList_.RedrawNow();
}

// In tab order.
void CResultsDialog::DoDataExchange() {
  copyButton_.Attach(*this, resources::kCopyButton);
  deleteButton_.Attach(*this, resources::kDeleteButton);
  deleteAllButton_.Attach(*this, resources::kDeleteAllButton);
  closeButton_.Attach(*this, resources::kCloseButton);
  copyWithHeadersButton_.Attach(*this, resources::kCopyWithHeadersButton);
}

void CResultsDialog::OnInitDialog() {
  initialized_ = true;
  // Leaves "Close" room below the other buttons.
  const ui::Rect lowest = deleteAllButton_.Bounds();
  const int gap = lowest.top - deleteButton_.Bounds().bottom;
  // With a gap of 5 and a height of 14, this adds 2 * (10 + 14) = 48 below Delete All.
  minTrackSize_ = {kMinimumWidth, lowest.bottom + 2 * (2 * gap + lowest.Height())};
  SetText(caption_);
}

void CResultsDialog::OnSize(ui::SizeType type, ui::Size size) {
  // Taken and reset in one go, so the edge of an earlier drag is not applied to a later size
  // change without one.
  const ui::SizingEdge edge = std::exchange(sizingEdge_, ui::SizingEdge::kUnknown);
  // Leaves before the size is stored, so that restoring is measured against the size before
  // minimising.
  if (type == ui::SizeType::kMinimized) return;
  const ui::Size before = std::exchange(lastClientSize_, size);
  if (!initialized_) return;
  const bool maximized = type == ui::SizeType::kMaximized;
  FollowSize(maximized || ChangesWidth(edge) ? size.width - before.width : 0,
             maximized || ChangesHeight(edge) ? size.height - before.height : 0);
}

// Growing by 50 and 20 moves the upper four buttons 50 to the right, and moves Close and enlarges
// the list by both amounts.
void CResultsDialog::FollowSize(int dx, int dy) {
  for (ui::Button* button : {&copyButton_, &copyWithHeadersButton_, &deleteButton_, &deleteAllButton_}) {
    MoveControlBy(*button, dx, 0);
  }
  MoveControlBy(closeButton_, dx, dy);
  ResizeList(dx, dy);
}

}  // namespace kov::pat
