/*
 * Draws the tabs and the page's frame, and turns clicks and arrow keys into selections. Both go
 * through Choose, which reports a change, while SetSelection alone stays silent. Painting and hit
 * tests share TabRect, so they agree.
 */
#include "platform/ui/controls/tabs.h"

#include <utility>

#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kTabWidth = 96;
constexpr int kTabPadding = 4;

}  // namespace

void Tabs::AddTab(std::wstring title) {
  titles_.push_back(std::move(title));
  Invalidate();
}

void Tabs::SetSelection(int tab) {
  // Ignoring other numbers lets Choose take an arrow key at either end: nothing changes, so
  // nothing is reported.
  if (tab < 0 || tab >= Count()) return;
  selection_ = tab;
  Invalidate();
}

void Tabs::Choose(int tab) {
  const int before = selection_;
  SetSelection(tab);
  if (selection_ != before && onSelectionChange) onSelectionChange();
}

Rect Tabs::TabRect(int tab) const {
  // Neighbours share their border.
  const int width = Measure().Scaled(kTabWidth);
  // A scaled width of 96 puts the first tabs at 0, 95 and 190.
  return Rect::At(tab * (width - 1), 0, width, Measure().LineHeight() + 2 * kTabPadding);
}

void Tabs::OnPaint(Painter& painter) {
  painter.Outline({0, TabRect(0).bottom - 1, Bounds().Width(), Bounds().Height()}, theme::kBorder);
  for (int tab = 0; tab < Count(); ++tab) {
    const Rect area = TabRect(tab);
    painter.Fill(area, tab == selection_ ? theme::kFace : theme::kGrid);
    painter.Outline(area, theme::kBorder);
    painter.Text(area.Shrunk(kTabPadding, 0), titles_[tab], theme::kText, Align::kCentre);
    if (tab != selection_) continue;
    // Wipes out the border below the selected tab, so that it opens onto the page.
    painter.Fill({area.left + 1, area.bottom - 1, area.right - 1, area.bottom}, theme::kFace);
    painter.Fill({area.left, area.top, area.right, area.top + 2}, theme::kAccent);
    if (HasFocus()) painter.DottedOutline(area.Shrunk(kTabPadding, kTabPadding - 1), theme::kBorder);
  }
}

bool Tabs::OnMouseDown(const MouseEvent& event) {
  for (int tab = 0; tab < Count(); ++tab) {
    // A click on a shared border goes to the left tab, which is tested first.
    if (event.button != MouseButton::kLeft || !TabRect(tab).Contains(event.position)) continue;
    Choose(tab);
    return true;
  }
  return false;
}

bool Tabs::OnKeyDown(const KeyEvent& event) {
  if (event.key != Key::kLeft && event.key != Key::kRight) return false;
  Choose(selection_ + (event.key == Key::kLeft ? -1 : 1));
  return true;
}

}  // namespace kov::pat::ui
