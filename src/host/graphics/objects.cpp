/*
 * Keeps the colours of graphics contexts and the lists of graphics, and serves the calls that
 * create, read, extend and free such lists. A call looks its list up by id inside Serve and then
 * works on the object itself. An image's region is a separate list, copied from the graphics given
 * and handed over to the image's annotations, so later changes to the source list do not reach it.
 */
#include "host/graphics/objects.h"

#include <cmath>

#include "host/api/graphics.h"
#include "host/images/buffer.h"

namespace kov::host {

std::atomic<int64_t>& ColorOfContext(KovId context) {
  // One colour for the whole process, shared by its threads and therefore atomic. constinit sets
  // it before any code runs, so no call can find it uninitialised.
  static constinit std::atomic<int64_t> defaultContextColor = kDefaultColor;
  // Two ids stand for the default context. The result is a reference, so a store through it
  // changes the colour for all users of that context.
  if (context == K_DEFAULT || context == kDefaultGraphicsContext) return defaultContextColor;
  return Get<GraphicsContext>(context).color;
}

const KovGraphic& GraphicList::At(int64_t index) const {
  Require(index >= 0 && index < std::ssize(graphics), L"The list has no graphic with this index.");
  return graphics[index];
}

void CheckGraphic(const KovGraphic& graphic) {
  Require(graphic.type == K_GRAPHIC_LINE || graphic.type == K_GRAPHIC_RECTANGLE, L"Unknown type of graphic.");
  Require(graphic.units == K_UNITS_PIXEL || graphic.units == K_UNITS_WORLD, L"Unknown units.");
  // Checked for lines too, although they have no use for some of these values. The size check
  // further down would let infinity through.
  for (const double value :
       {graphic.x, graphic.y, graphic.endX, graphic.endY, graphic.width, graphic.height, graphic.angle}) {
    Require(std::isfinite(value), L"The geometry of a graphic must be finite.");
  }
  // Anchor, fill and sign of the sizes matter to rectangles alone, so a line may hold anything
  // there.
  if (graphic.type != K_GRAPHIC_RECTANGLE) return;
  Require(graphic.anchor == K_ANCHOR_CORNER || graphic.anchor == K_ANCHOR_CENTER, L"Unknown anchor.");
  Require(graphic.filled == 0 || graphic.filled == 1, L"Filled must be 0 or 1.");
  Require(graphic.width >= 0 && graphic.height >= 0, L"The width and height must not be negative.");
}

void SetRegion(KovId image, std::span<const KovGraphic> graphics) {
  // The image is looked up first: a wrong id is then refused before a list is registered that no
  // image would own.
  Annotations& notes = Get<Buffer>(image).Notes();
  auto list = std::make_unique<GraphicList>();
  // Copied before the old region is replaced, since the graphics may belong to that very region,
  // which notes.SetRegion unregisters.
  list->Append(graphics);
  notes.SetRegion(Register(std::move(list)));
}

}  // namespace kov::host

namespace kov {

using namespace host;

KovId HostGraListAlloc() {
  return Serve([] { return Register(std::make_unique<GraphicList>()); });
}

void HostGraListFree(KovId list) {
  Serve([&] { Free<GraphicList>(list); });
}

void HostGraListCopy(KovId from, KovId to) {
  Serve([&] {
    const std::vector<KovGraphic> graphics = Get<GraphicList>(from).graphics;  // the two may be one list
    Get<GraphicList>(to).Append(graphics);
  });
}

int64_t HostGraListInquire(KovId list, ListItem item) {
  // The return type is spelled out because the cases return different integer types, from which
  // none could be deduced.
  return Serve([&]() -> int64_t {
    const auto& found = Get<GraphicList>(list);
    switch (item) {
      case ListItem::kCount:
        return std::ssize(found.graphics);
      case ListItem::kBeginDrawing:
        return found.drawingOperation;
      case ListItem::kTakesDirectDrawing:
        return 0;
      default:
        RefuseUnknownItem();
    }
  });
}

void HostGraListControl(KovId list, ListItem item, int64_t value) {
  Serve([&] {
    if (item != ListItem::kBeginDrawing && item != ListItem::kEndDrawing) RefuseUnknownItem();
    // Ending ignores `value` and stores 0, the state of a new list.
    Get<GraphicList>(list).drawingOperation = item == ListItem::kBeginDrawing ? value : 0;
  });
}

int64_t HostGraListInquire(KovId list, int64_t index, GraphicItem item) {
  return Serve([&] {
    // The index is checked before the item, so a bad index is refused even when the item is
    // unknown as well.
    const KovGraphic& graphic = Get<GraphicList>(list).At(index);
    switch (item) {
      case GraphicItem::kUnits:
        return graphic.units;
      case GraphicItem::kFilled:
        return graphic.filled;
      case GraphicItem::kFixture:
        return graphic.fixture;
      case GraphicItem::kType:
        return graphic.type;
      case GraphicItem::kAnchor:
        return graphic.anchor;
      case GraphicItem::kFirstFixtureMode:
        return graphic.fixtureModes[0];
      case GraphicItem::kSecondFixtureMode:
        return graphic.fixtureModes[1];
    }
    // Reached only with a value that none of the cases names.
    RefuseUnknownItem();
  });
}

double HostGraListInquire(KovId list, int64_t index, GraphicGeometry item) {
  return Serve([&] {
    const KovGraphic& graphic = Get<GraphicList>(list).At(index);
    switch (item) {
      case GraphicGeometry::kWidth:
        return graphic.width;
      case GraphicGeometry::kHeight:
        return graphic.height;
      case GraphicGeometry::kAngle:
        return graphic.angle;
      case GraphicGeometry::kX:
        return graphic.x;
      case GraphicGeometry::kY:
        return graphic.y;
    }
    RefuseUnknownItem();
  });
}

void HostBufSetRegion(KovId image, KovId list) {
  Serve([&] {
    // Removes the image's own region only; Region() then finds that of the nearest parent that has
    // one.
    if (list == K_NULL) return Get<Buffer>(image).Notes().SetRegion(K_NULL);
    SetRegion(image, Get<GraphicList>(list).graphics);
  });
}

}  // namespace kov
