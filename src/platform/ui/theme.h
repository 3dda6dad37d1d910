// The colours of the controls.
#pragma once

#include "platform/ui/resources.h"

namespace kov::pat::ui::theme {

// Gives the controls one shared set of 0xRRGGBB constants, fixed at compile time, so that painting
// code can name a colour by its role; the two defined through kWhite change if that constant does.
inline constexpr Colour kFace = 0xF0F0F0;
inline constexpr Colour kPaper = kWhite;
inline constexpr Colour kRaised = 0xFBFBFB;
inline constexpr Colour kPressed = 0xD3E2F4;
inline constexpr Colour kTrough = 0xE9E9E9;
inline constexpr Colour kThumb = 0xBDBDBD;
inline constexpr Colour kBorder = 0xA5A5A5;
inline constexpr Colour kGrid = 0xE4E4E4;
inline constexpr Colour kText = 0x1A1A1A;
inline constexpr Colour kDisabledText = 0x9C9C9C;
inline constexpr Colour kWarningText = 0xB3261E;
inline constexpr Colour kAccent = 0x2F6FBF;
inline constexpr Colour kTextOnAccent = kWhite;

}  // namespace kov::pat::ui::theme
