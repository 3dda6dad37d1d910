// Drawing in a graphics context's colour.
#include "host/api/graphics.h"
#include "host/graphics/objects.h"
#include "host/graphics/raster.h"
#include "host/images/pixels.h"

namespace kov {

using namespace host;

namespace {

// Pixel units let the graphic be drawn on an image without a calibration, and the centre anchor
// fits the centre that HostGraRectAngle passes as `at`.
KovGraphic NewGraphic(int64_t type, RealPoint at, int64_t color) {
  return {.type = type, .x = at.x, .y = at.y, .anchor = K_ANCHOR_CENTER, .units = K_UNITS_PIXEL, .color = color};
}

void Draw(std::span<const KovGraphic> graphics, KovId destination) {
  // A graphic list records the graphics for later; any other destination has to be a buffer and is
  // drawn on at once.
  if (auto* list = Find<GraphicList>(destination)) return list->Append(graphics);
  Render(graphics, Get<Buffer>(destination));
}

}  // namespace

void HostGraLines(KovId graphicsContext, KovId destination, std::span<const LineSegment> lines) {
  Serve([&] {
    // Read once, so that the lines of one call share a colour even if another thread changes the
    // context meanwhile.
    const int64_t color = ColorOfContext(graphicsContext);
    std::vector<KovGraphic> graphics;
    for (const LineSegment& line : lines) {
      // The reference holds only until the next emplace_back, which may move the elements.
      KovGraphic& graphic = graphics.emplace_back(NewGraphic(K_GRAPHIC_LINE, line.start, color));
      graphic.endX = line.end.x;
      graphic.endY = line.end.y;
    }
    Draw(graphics, destination);
  });
}

void HostGraRectAngle(KovId graphicsContext, KovId destination, const TurnedRectangle& outline) {
  Serve([&] {
    KovGraphic graphic = NewGraphic(K_GRAPHIC_RECTANGLE, outline.center, ColorOfContext(graphicsContext));
    graphic.width = outline.width;
    graphic.height = outline.height;
    graphic.angle = outline.angle;
    Draw({&graphic, 1}, destination);
  });
}

void HostBufCopyConvert(KovId graphicsContext, KovId buffer) {
  Serve([&] {
    // The colour is found before Modify() is called, so a refused context leaves the buffer as it
    // was. There is no source image: the whole buffer is filled with this colour.
    const Color color = ColorOfCode(ColorOfContext(graphicsContext));
    FillPixels(Get<Buffer>(buffer).Modify(), color);
  });
}

}  // namespace kov
