// The layouts, icons and cursors of the interactive dialog and its image tab.
#pragma once

#include "platform/ui/resources.h"

namespace kov::pat::resources {

// The OK/Cancel dialog, before it lays itself out.
inline constexpr ui::DialogTemplate kInteractiveDialog{L"Dialog", {186, 94}, true};
inline constexpr ui::ControlTemplate kOkButton{1, L"OK", ui::Rect::At(129, 7, 50, 14)};
inline constexpr ui::ControlTemplate kCancelButton{2, L"Cancel", ui::Rect::At(129, 24, 50, 14)};
inline constexpr ui::ControlTemplate kOpenButton{1013, L"Open...", ui::Rect::At(129, 51, 50, 14)};
inline constexpr int kTabsId = 1;
inline constexpr int kSizeGripId = 2;

// The image tab.
inline constexpr ui::Size kImageTabSize{221, 117};
inline constexpr int kImageTabId = 138;
inline constexpr ui::ControlTemplate kImageFrame{1003, L"", ui::Rect::At(14, 14, 121, 54)};
inline constexpr ui::ControlTemplate kVerticalBar{1004, L"", ui::Rect::At(137, 17, 12, 51)};
inline constexpr ui::ControlTemplate kHorizontalBar{1005, L"", ui::Rect::At(16, 71, 118, 11)};
inline constexpr ui::ControlTemplate kReadout{1007, L" x:0   y:0   I:0", ui::Rect::At(15, 86, 104, 14)};
inline constexpr ui::ControlTemplate kZoomText{1009, L"Zoom: 1", ui::Rect::At(157, 86, 48, 14)};
inline constexpr ui::ControlTemplate kZoomInButton{1010, L"", ui::Rect::At(153, 68, 16, 14)};
inline constexpr ui::ControlTemplate kZoomOutButton{1011, L"", ui::Rect::At(172, 68, 16, 14)};
inline constexpr ui::ControlTemplate kFileName{1012, L" File Name:", ui::Rect::At(121, 86, 31, 14)};
inline constexpr int kImageWindowId = 2999;

// 32 x 32: a magnifying glass with a plus or a minus sign.
extern const ui::Icon kZoomInIcon;
extern const ui::Icon kZoomOutIcon;
// Over the image: a crosshair of dotted lines across the whole cursor.
extern const ui::Cursor kImageCursor;
// A small crosshair with an open centre, which nothing shows.
extern const ui::Cursor kSmallCrosshairCursor;

}  // namespace kov::pat::resources
