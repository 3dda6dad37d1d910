#include "platform/ui/controls/popup_menu.h"

#include <algorithm>

#include "platform/ui/dialog.h"
#include "platform/ui/theme.h"

namespace kov::pat::ui {
namespace {

constexpr int kMargin = 3;
constexpr int kTextIndent = 14;
constexpr int kItemPadding = 4;
constexpr int kSeparatorHeight = 7;

}  // namespace

void PopupMenu::Open(Window& owner, Point at, std::span<const MenuItem> items) {
  Dialog* root = owner.Root();
  if (root == nullptr) return;
  owner_ = &owner;
  items_ = items;
  highlighted_.reset();
  Attach(*root, Rect{});

  const Size room = root->ClientSize();
  const Size size{std::min(NeededSize().width, room.width), NeededSize().height};
  const Point wanted = owner.ToRoot(at);
  SetBounds(Rect::At({std::max(std::min(wanted.x, room.width - size.width), 0),
                      std::max(std::min(wanted.y, room.height - size.height), 0)},
                     size));
  SetFocus();
  CaptureMouse();
}

void PopupMenu::Close() {
  if (!IsAttached()) return;
  Detach();
  owner_->SetFocus();
}

int PopupMenu::HeightOf(const MenuItem& item) const {
  return item.IsSeparator() ? kSeparatorHeight : Measure().LineHeight() + 2 * kItemPadding;
}

Size PopupMenu::NeededSize() const {
  Size content;
  for (const MenuItem& item : items_) {
    content = {std::max(content.width, Measure().LayoutWidth(item.text)), content.height + HeightOf(item)};
  }
  return {content.width + 2 * (kTextIndent + kMargin), content.height + 2 * kMargin};
}

Rect PopupMenu::ItemRect(size_t item) const {
  int top = kMargin;
  for (const MenuItem& above : items_.first(item)) top += HeightOf(above);
  return {kMargin, top, Bounds().Width() - kMargin, top + HeightOf(items_[item])};
}

void PopupMenu::OnPaint(Painter& painter) {
  painter.Fill(ClientRect(), theme::kRaised);
  painter.Outline(ClientRect(), theme::kBorder);
  for (size_t item = 0; item < items_.size(); ++item) {
    const Rect area = ItemRect(item);
    const bool lit = item == highlighted_;
    if (items_[item].IsSeparator()) painter.Fill(area.Shrunk(0, kSeparatorHeight / 2), theme::kGrid);
    if (lit) painter.Fill(area, theme::kAccent);
    painter.Text(area.Shrunk(kTextIndent, 0), items_[item].text, lit ? theme::kTextOnAccent : theme::kText);
  }
}

bool PopupMenu::OnMouseDown(const MouseEvent& event) {
  if (!ClientRect().Contains(event.position)) Close();
  return true;
}

bool PopupMenu::OnMouseMove(const MouseEvent& event) {
  HighlightItemAt(event.position);
  return true;
}

bool PopupMenu::OnMouseUp(const MouseEvent& event) {
  HighlightItemAt(event.position);
  ChooseHighlighted();
  return true;
}

bool PopupMenu::OnKeyDown(const KeyEvent& event) {
  if (event.key == Key::kUp || event.key == Key::kDown) HighlightNext(event.key == Key::kUp);
  if (event.key == Key::kEnter) ChooseHighlighted();
  if (event.key == Key::kEscape) Close();
  return true;
}

void PopupMenu::HighlightItemAt(Point point) {
  highlighted_.reset();
  for (size_t item = 0; item < items_.size(); ++item) {
    if (!items_[item].IsSeparator() && ItemRect(item).Contains(point)) highlighted_ = item;
  }
  Invalidate();
}

void PopupMenu::HighlightNext(bool backwards) {
  const size_t count = items_.size();
  size_t item = highlighted_.value_or(backwards ? 0 : count - 1);
  for (size_t tried = 0; tried < count; ++tried) {
    item = (item + (backwards ? count - 1 : 1)) % count;
    if (items_[item].IsSeparator()) continue;
    highlighted_ = item;
    break;
  }
  Invalidate();
}

void PopupMenu::ChooseHighlighted() {
  if (!highlighted_) return;
  const int command = items_[*highlighted_].command;
  Close();
  if (onCommand) onCommand(command);
}

}  // namespace kov::pat::ui
