// Displays: a buffer shown at a zoom, with a colour overlay on top, painted on request into a window of the module.
#pragma once

#include <cstdint>
#include <span>

#include "host/api/basics.h"

namespace kov {

enum class DispItem : int64_t {
  // Read only.
  kOverlay = 1106,                 // a 3-band 8-bit buffer the size of the shown one; 0 before a buffer is selected
  kTransparentColour = 0x1000060,  // the K_COLOR_RGB of overlay pixels that let the image through
  kLowestShownValue = 3190,        // the grey levels that the display tells apart: 0 to 255
  kHighestShownValue = 3191,
  kLowestOverlayValue = 3192,  // the overlay's channel values: 0 to 255
  kHighestOverlayValue = 3193,
  // Read and written; only kept: painting does not depend on them.
  kOverlayMode = 3018,
  kSurroundColour = 15325,  // -9999 for none
  // Written only: any value tells the display that its buffers have changed.
  kRefresh = 3083,
};

inline constexpr int64_t kDisplayTransparentColour = K_COLOR_RGB(1, 2, 3);

KOV_API KovId HostDispAlloc();
// Frees the overlay too.
KOV_API void HostDispFree(KovId display);

// The buffer to show, of 1 or 3 bands of 8 bits. It must outlive the selection. Gives the display a new overlay,
// cleared to the transparent colour.
KOV_API void HostDispSelectWindow(KovId display, KovId buffer);

// A factor of n > 0 shows each pixel n times larger; -n shows every n-th pixel. 1 at first.
KOV_API void HostDispZoom(KovId display, double factorX, double factorY);

KOV_API int64_t HostDispInquire(KovId display, DispItem item);
KOV_API void HostDispControl(KovId display, DispItem item, int64_t value);

// Fills `rgb` (0xRRGGBB, rows of `area` without gaps) with an area of the zoomed buffer, the overlay on top. What lies
// beyond the buffer is black. False when `rgb` is too small or the display shows nothing.
KOV_API bool HostDispPaint(KovId display, PixelRect area, std::span<uint32_t> rgb);

}  // namespace kov
