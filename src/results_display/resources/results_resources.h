// The layout, menu, shortcuts and icons of the results window.
#pragma once

#include "platform/ui/resources.h"

namespace kov::pat::resources {

inline constexpr ui::DialogTemplate kResultsDialog{L"Results", {366, 226}, true};
inline constexpr ui::ControlTemplate kCopyButton{1283, L"Copy", ui::Rect::At(312, 7, 47, 14)};
inline constexpr ui::ControlTemplate kDeleteButton{1231, L"Delete", ui::Rect::At(312, 47, 47, 14)};
inline constexpr ui::ControlTemplate kDeleteAllButton{1230, L"Delete All", ui::Rect::At(312, 66, 47, 14)};
inline constexpr ui::ControlTemplate kCloseButton{1232, L"Close", ui::Rect::At(312, 205, 47, 14)};
// The tallest button of the column: it fills 25 to 44, between Copy, which ends at 7 + 14 = 21,
// and Delete, which starts at 47. Making it higher means moving the buttons below it.
inline constexpr ui::ControlTemplate kCopyWithHeadersButton{1233, L"Copy With Headers", ui::Rect::At(312, 25, 47, 19)};

enum EditCommand : int {
  kCopy = 0xE122,
  kCut = 0xE123,
  kPaste = 0xE125,
  kSelectAll = 0xE12A,
  kCopyWithHeaders = 40001,
  kDelete = 40002,
  kDeleteAll = 40003,
};

// Cut and Paste have ids and shortcuts but no entry here, so they are not offered by this menu.
inline constexpr ui::MenuItem kEditMenu[] = {
    {L"Copy", kCopy},
    {L"Copy With Headers", kCopyWithHeaders},
    ui::kMenuSeparator,
    {L"Delete", kDelete},
    {L"Delete All", kDeleteAll},
    ui::kMenuSeparator,
    {L"Select All", kSelectAll},
};

// Copy, Cut and Paste answer to two key pairs each, one with a letter and one with Insert or
// Delete. The two delete commands have no shortcut in this table, so Delete without Shift is not
// mapped here.
inline constexpr ui::Accelerator kEditAccelerators[] = {
    {ui::KeyEvent::Of(L'c', ui::kControl), kCopy},          {ui::KeyEvent::Of(ui::Key::kInsert, ui::kControl), kCopy},
    {ui::KeyEvent::Of(ui::Key::kDelete, ui::kShift), kCut}, {ui::KeyEvent::Of(L'x', ui::kControl), kCut},
    {ui::KeyEvent::Of(L'v', ui::kControl), kPaste},         {ui::KeyEvent::Of(ui::Key::kInsert, ui::kShift), kPaste},
    {ui::KeyEvent::Of(L'a', ui::kControl), kSelectAll},
};

// The states of a row in the tree, 16 x 16 pixels each.
extern const ui::Icon kCollapsedIcon;
extern const ui::Icon kExpandedIcon;
extern const ui::Icon kBlankIcon;

}  // namespace kov::pat::resources
