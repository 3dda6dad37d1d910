// Displays: which buffer they show, at what zoom, and the overlay that is painted over it.
#include "host/api/display.h"

#include <cmath>
#include <mutex>

#include "host/images/buffer.h"
#include "host/images/view.h"
#include "host/runtime/registry.h"

namespace kov::host {
namespace {

constexpr int64_t kOverlayBands = 3;
constexpr int64_t kLowestValue = 0;
constexpr int64_t kHighestValue = 255;

// Owns its overlay but not the buffer it shows. Both are kept as ids, so that painting can notice
// when one has been freed. The services take the mutex before they touch the fields.
struct Display : Object {
  static constexpr ObjectType kType = ObjectType::kDisplay;
  static constexpr const wchar_t* kWrongId = L"The id does not name a display.";

  Display() : Object(kType) {}
  ~Display() override { FreeOverlay(); }

  void FreeOverlay() {
    if (overlay != 0) Unregister(overlay);
    // Cleared so that a second call, or the destructor, does not unregister the same id again.
    overlay = 0;
  }

  std::mutex mutex;
  KovId shown = 0;
  KovId overlay = 0;
  double zoomX = 1;
  double zoomY = 1;
  int64_t overlayMode = 0;
  int64_t surroundColour = 0;
};

// The source pixel of a window pixel along one axis.
int64_t SourceIndex(int64_t windowIndex, double zoom) {
  // A negative zoom shrinks: at -2, window pixel 5 shows source pixel 10.
  if (zoom < 0) return windowIndex * static_cast<int64_t>(-zoom);
  // At a zoom of 2, window pixel 5 shows source pixel 2. Rounding down and not towards zero sends
  // -1 to -1, so that pixels before the image stay outside it.
  return static_cast<int64_t>(std::floor(static_cast<double>(windowIndex) / zoom));
}

uint32_t ColourAt(const View& view, int64_t x, int64_t y) {
  const uint8_t red = Row(view, y, 0)[x];
  // One band gives grey by repeating the byte: 0x40 becomes 0x404040.
  if (view.bands < 3) return red * 0x010101U;
  return uint32_t{red} << 16 | uint32_t{Row(view, y, 1)[x]} << 8 | Row(view, y, 2)[x];
}

// Swaps the outer bytes, since a colour has red lowest and the painted pixels have it highest:
// 0x112233 becomes 0x332211.
constexpr uint32_t RgbOfColour(int64_t colour) {
  return static_cast<uint32_t>((colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF));
}

// Fractions such as 0.5 pass, and the limit of 65536 holds in both directions.
bool IsZoom(double factor) { return std::isfinite(factor) && factor != 0 && std::abs(factor) <= 1 << 16; }

}  // namespace
}  // namespace kov::host

namespace kov {

using namespace host;

KovId HostDispAlloc() {
  return Serve([] { return Register(std::make_unique<Display>()); });
}

void HostDispFree(KovId display) {
  Serve([&] { Free<Display>(display); });
}

void HostDispSelectWindow(KovId display, KovId buffer) {
  Serve([&] {
    Display& shown = Get<Display>(display);
    const View& pixels = Get<Buffer>(buffer).Pixels();
    // ColourAt reads one byte for each sample, so other types must be kept out here.
    Require(pixels.type == PixelType::kUint8, L"A display shows 8-bit buffers only.");
    // Made and cleared before the lock is taken, so that painting does not wait for it. It has the
    // size of the buffer, so one source position serves both.
    const KovId overlay = Buffer::Allocate(kOverlayBands, SizeOf(pixels), PixelType::kUint8, BufferUse::kImage);
    if (overlay == 0) return;
    // Filled with the transparent colour, the overlay hides nothing until something is drawn into
    // it.
    HostBufClear(overlay, static_cast<double>(kDisplayTransparentColour));
    const std::lock_guard lock(shown.mutex);
    // Must come before the new id is stored, or the old overlay would stay registered with nobody
    // to free it.
    shown.FreeOverlay();
    shown.overlay = overlay;
    shown.shown = buffer;
  });
}

void HostDispZoom(KovId display, double factorX, double factorY) {
  Serve([&] {
    Display& shown = Get<Display>(display);
    Require(IsZoom(factorX) && IsZoom(factorY), L"A zoom factor must be a whole number other than 0.");
    const std::lock_guard lock(shown.mutex);
    // SourceIndex cuts a shrinking factor to a whole number, so it is rounded here: -2.7 counts as
    // 3, where cutting alone would give 2. Enlarging factors keep their fraction.
    shown.zoomX = factorX < 0 ? std::round(factorX) : factorX;
    shown.zoomY = factorY < 0 ? std::round(factorY) : factorY;
  });
}

int64_t HostDispInquire(KovId display, DispItem item) {
  return Serve([&]() -> int64_t {
    Display& shown = Get<Display>(display);
    const std::lock_guard lock(shown.mutex);
    switch (item) {
      case DispItem::kOverlay:
        return shown.overlay;
      case DispItem::kTransparentColour:
        return kDisplayTransparentColour;
      case DispItem::kLowestShownValue:
      case DispItem::kLowestOverlayValue:
        return kLowestValue;
      case DispItem::kHighestShownValue:
      case DispItem::kHighestOverlayValue:
        return kHighestValue;
      case DispItem::kOverlayMode:
        return shown.overlayMode;
      case DispItem::kSurroundColour:
        return shown.surroundColour;
      // A refresh can be ordered but not read, so it leaves the switch and is refused like an
      // unknown item.
      case DispItem::kRefresh:
        break;
    }
    RefuseUnknownItem();
  });
}

void HostDispControl(KovId display, DispItem item, int64_t value) {
  Serve([&] {
    Display& shown = Get<Display>(display);
    const std::lock_guard lock(shown.mutex);
    switch (item) {
      case DispItem::kOverlayMode:
        shown.overlayMode = value;
        return;
      case DispItem::kSurroundColour:
        shown.surroundColour = value;
        return;
      case DispItem::kRefresh:
        return;  // painting always reads the buffers as they are
      default:
        RefuseUnknownItem();
    }
  });
}

// Fills rgb row by row without gaps, area.width pixels to a row, with the area given in window
// coordinates.
bool HostDispPaint(KovId display, PixelRect area, std::span<uint32_t> rgb) {
  return Serve([&] {
    Display& shown = Get<Display>(display);
    Require(area.width >= 0 && area.height >= 0, L"The area must not have a negative size.");
    Require(static_cast<uint64_t>(area.width) * static_cast<uint64_t>(area.height) <= rgb.size(),
            L"The memory is too small for the area.");
    const std::lock_guard lock(shown.mutex);
    const Buffer* image = Find<Buffer>(shown.shown);
    const Buffer* overlay = Find<Buffer>(shown.overlay);
    // Either buffer may have been freed since it was selected. The caller's memory is then left as
    // it was.
    if (image == nullptr || overlay == nullptr) return false;
    const View& pixels = image->Pixels();
    const View& over = overlay->Pixels();
    // Converted once to the byte order that ColourAt gives, so that the two can be compared
    // directly.
    const uint32_t transparent = RgbOfColour(kDisplayTransparentColour);
    for (int64_t row = 0; row < area.height; ++row) {
      const int64_t y = SourceIndex(area.y + row, shown.zoomY);
      for (int64_t column = 0; column < area.width; ++column) {
        const int64_t x = SourceIndex(area.x + column, shown.zoomX);
        uint32_t& out = rgb[row * area.width + column];
        if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) {
          // Window pixels beyond the image become black.
          out = 0;
          continue;
        }
        const uint32_t drawn = x < over.width && y < over.height ? ColourAt(over, x, y) : transparent;
        // Transparency is judged by colour alone, so a drawing in exactly the transparent colour
        // lets the image show through.
        out = drawn != transparent ? drawn : ColourAt(pixels, x, y);
      }
    }
    return true;
  });
}

}  // namespace kov
