// kov.h: graphics contexts, graphic lists and regions.
#include "host/api/graphics.h"

#include "host/application/application_call.h"
#include "host/graphics/objects.h"
#include "host/graphics/raster.h"

using namespace kov;
using namespace kov::host;

namespace {

// Lets applications collect graphics in lists, then draw a list into an image or make it the
// image's region. Each function runs its body in ApplicationCall, and a body either forwards ids
// to a host service or looks the objects up itself. Graphics that the application passes in go
// through CheckGraphic before they are stored or used.
constexpr const wchar_t* kNullGraphic = L"The graphic is null.";

}  // namespace

KovId KovGraphicsContextAlloc() {
  return ApplicationCall([] { return Register(std::make_unique<GraphicsContext>()); });
}

void KovGraphicsContextSetColor(KovId context, int64_t color) {
  // K_DEFAULT is replaced before it is stored, so the context receives a real colour.
  ApplicationCall([&] { ColorOfContext(context) = color == K_DEFAULT ? kDefaultColor : color; });
}

void KovGraphicsContextFree(KovId context) {
  ApplicationCall([&] { Free<GraphicsContext>(context); });
}

KovId KovGraphicListAlloc() { return ApplicationCall(HostGraListAlloc); }

void KovGraphicListAdd(KovId list, const KovGraphic* graphic) {
  ApplicationCall([&] {
    Require(graphic != nullptr, kNullGraphic);
    // Checked before the append, so a refused graphic leaves the list as it was.
    CheckGraphic(*graphic);
    Get<GraphicList>(list).graphics.push_back(*graphic);
  });
}

int64_t KovGraphicListCount(KovId list) {
  return ApplicationCall([&] { return HostGraListInquire(list, ListItem::kCount); });
}

void KovGraphicListGet(KovId list, int64_t index, KovGraphic* graphic) {
  ApplicationCall([&] {
    Require(graphic != nullptr, kNullGraphic);
    *graphic = Get<GraphicList>(list).At(index);
  });
}

void KovGraphicListClear(KovId list) {
  // The id stays valid for new graphics, and a region set from this list keeps its own copy.
  ApplicationCall([&] { Get<GraphicList>(list).graphics.clear(); });
}

void KovGraphicListFree(KovId list) {
  ApplicationCall([&] { HostGraListFree(list); });
}

void KovGraphicListRender(KovId list, KovId image) {
  ApplicationCall([&] { Render(Get<GraphicList>(list).graphics, Get<Buffer>(image)); });
}

void KovImageSetRegion(KovId image, KovId list) {
  ApplicationCall([&] { HostBufSetRegion(image, list); });
}

void KovImageSetRegionRectangle(KovId image, double x, double y, double width, double height, double angle,
                                int64_t units) {
  ApplicationCall([&] {
    // The anchor is fixed to a corner: unturned, a width of 4 starts at x, not at x - 2.
    const KovGraphic rectangle{.type = K_GRAPHIC_RECTANGLE,
                               .x = x,
                               .y = y,
                               .width = width,
                               .height = height,
                               .angle = angle,
                               .anchor = K_ANCHOR_CORNER,
                               .filled = 1,
                               .units = units};
    CheckGraphic(rectangle);
    // The span points at a local variable, so it must not be kept beyond this call.
    SetRegion(image, {&rectangle, 1});
  });
}

void KovImageUseRegion(KovId image, int64_t state) {
  // K_DEFAULT counts as on. Only the use of the region is switched, so it need not be set again.
  ApplicationCall([&] { HostBufControl(image, BufItem::kRegionUse, IsOn(state) ? kRegionApplied : kRegionIgnored); });
}
