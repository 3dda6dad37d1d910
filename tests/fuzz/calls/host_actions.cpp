/*
 * Turns a fuzzer's bytes into calls of the host library, one function for each kind of call. An
 * action draws its arguments from the Application, passes any new object to Keep, and so lets
 * later actions find it through Id. Settings changed here last beyond the action, until
 * Application resets them. The actions hold no state of their own; they meet through the ids, the
 * files and the lent memory of the Application. HostActions hands out the table of them.
 */
#include <algorithm>
#include <cstring>

#include "fuzz/calls/application.h"
#include "host/host_api.h"

namespace kov::test {
namespace {

// ---- Settings ----

void SetErrorCallback(Application& app) {
  // The lambda captures nothing, since it has to convert to a plain function pointer.
  const KovErrorCallback check = [](int64_t code, const char* message, void*) {
    Demand(code != K_ERROR_NONE && std::strlen(message) > 0, "the callback is given an error");
  };
  KovSetErrorCallback(app.Rarely() ? nullptr : check, nullptr);
}

void SetArgumentChecking(Application& app) { KovSetArgumentChecking(app.Code({K_OFF, K_ON})); }

void SetCallRouting(Application& app) {
  const CallRouting routing =
      app.Pick({CallRouting::kAlwaysDirect, CallRouting::kByDepth, CallRouting::kAlwaysRecorded});
  HostOverride(Override::kCallRouting, static_cast<int64_t>(routing));
}

// Threads never end, so only a few are asked for.
void SetWorkerCount(Application& app) {
  // Zero, the negative number and the one above the maximum are deliberate misuse; whatever
  // becomes of them, the count must stay at least 1.
  KovSetWorkerCount(app.Pick<int64_t>({1, 2, 3, 0, -1, K_MAX_WORKERS + 1, K_EVERY}));
  Demand(KovWorkerCount() >= 1, "there is a worker");
}

void SetInstructionSetCap(Application& app) {
  KovSetInstructionSetCap(app.Code({K_INSTRUCTIONS_PLAIN, K_INSTRUCTIONS_SSE41, K_INSTRUCTIONS_AVX2}));
}

// The byte may be 0, the value with which ResetProcessSettings clears a forced failure.
void FailAnAllocation(Application& app) { HostFailAllocation(app.Byte()); }

// ---- Images ----

void AllocImage(Application& app) {
  // Separate statements fix the order in which the bytes are read. Arguments drawn inside one call
  // have no such order.
  const int64_t width = app.Extent();
  const int64_t height = app.Extent();
  app.Keep(Kind::kImage, app.Rarely() ? KovImageAllocBands(width, height, app.Code({1, 3}), app.Code({8, 16}))
                                      : KovImageAlloc(width, height));
}

void WrapImage(Application& app) {
  const int64_t width = app.Between(0, 96);
  const int64_t height = app.Between(0, 96);
  // A pitch one below the width is possible, and is one of the lies about sizes.
  const int64_t pitch = width + app.Between(-1, 9);
  // The last row needs no padding: width 10, height 3 and pitch 12 take 2 * 12 + 10 = 34 bytes.
  // The floor of 1 covers an empty image, where the formula can reach zero or less. The memory is
  // lent because the wrapped image goes on using it after this function returns.
  std::vector<uint8_t>& pixels = app.Lend(std::max<int64_t>((height - 1) * pitch + width, 1));
  // Stripes and chequers, whose many equal scores make ties.
  const int64_t period = app.Between(1, 16);
  // With period 4, bytes 0 to 3 are 0 and 4 to 7 are 255. A pitch of 24 repeats that in each row
  // and makes stripes; a pitch of 12 starts row 1 with 255 and makes chequers.
  for (int64_t i = 0; i < std::ssize(pixels); ++i) pixels[i] = i / period % 2 * 255;
  app.Keep(Kind::kImage, KovImageWrap(app.OrNull(pixels.data()), width, height, pitch));
}

void AllocChildImage(Application& app) {
  app.Keep(Kind::kImage, KovImageChild(app.Id(Kind::kImage), app.Integer(0, 40), app.Integer(0, 40), app.Integer(1, 96),
                                       app.Integer(1, 96)));
}

void ExchangePixels(Application& app) {
  const KovId image = app.Id(Kind::kImage);
  const bool isImage = TypeOfObject(image) == ObjectType::kImage;
  // ImageBands is asked only of an id that names an image; the others count as one band.
  const int64_t rows = KovImageHeight(image) * (isImage ? ImageBands(image) : 1);
  // Two bytes per pixel suit the deepest images made here, 16 bits. For width 10 the pitch is 20,
  // 23 with padding, or 19, one byte short for such a row.
  const int64_t pitch = 2 * KovImageWidth(image) + app.Pick({0, 3, -1});
  // Room for every row at the full pitch, and at least one byte when a size is zero or the pitch
  // negative.
  std::vector<uint8_t> pixels(std::max<int64_t>(rows * pitch, 1));
  KovImageGet(image, app.OrNull(pixels.data()), pitch);
  const uint8_t kept = app.Byte();
  const uint8_t flipped = app.Byte();
  // Kept 0xF0 and flipped 0x0F turn 0x3C into 0x30 and then 0x3F. Kept 0 gives a uniform image of
  // the flipped value.
  for (uint8_t& pixel : pixels) pixel = (pixel & kept) ^ flipped;
  KovImagePut(image, app.OrNull(pixels.data()), pitch);
}

// The two ids are drawn independently, so an image may be copied onto itself.
void CopyImage(Application& app) { KovImageCopy(app.Id(Kind::kImage), app.Id(Kind::kImage)); }
void MarkChanged(Application& app) { KovImageChanged(app.Id(Kind::kImage)); }
// The path is a temporary that lives until the call ends, so its c_str() must not be stored in a
// variable first.
void SaveImage(Application& app) { KovImageSave(app.Id(Kind::kImage), app.OrNull(app.FileName().c_str())); }
void LoadImage(Application& app) { app.Keep(Kind::kImage, KovImageLoad(app.OrNull(app.FileName().c_str()))); }

// ---- Graphics, regions and calibration ----

int64_t Units(Application& app) { return app.Code({K_UNITS_PIXEL, K_UNITS_WORLD}); }
int64_t Color(Application& app) { return app.Code({255, 0, K_COLOR_RGB(255, 40, 0)}); }
double Turn(Application& app) { return app.Real({0, 12, 90, 180, -45, 359.9}); }

void AllocContext(Application& app) { app.Keep(Kind::kContext, KovGraphicsContextAlloc()); }
void SetColor(Application& app) { KovGraphicsContextSetColor(app.Id(Kind::kContext), Color(app)); }
void AllocList(Application& app) { app.Keep(Kind::kList, KovGraphicListAlloc()); }
void ClearList(Application& app) { KovGraphicListClear(app.Id(Kind::kList)); }
void RenderList(Application& app) { KovGraphicListRender(app.Id(Kind::kList), app.Id(Kind::kImage)); }

void AddGraphic(Application& app) {
  // Members in braces are initialized from top to bottom, so their order decides which bytes each
  // one reads. Moving one changes what an existing input spells.
  const KovGraphic graphic = {.type = app.Code({K_GRAPHIC_RECTANGLE, K_GRAPHIC_LINE}),
                              .x = app.Real(0, 120),
                              .y = app.Real(0, 120),
                              .endX = app.Real(0, 120),
                              .endY = app.Real(0, 120),
                              .width = app.Real(0, 120),
                              .height = app.Real(0, 120),
                              .angle = Turn(app),
                              .anchor = app.Code({K_ANCHOR_CORNER, K_ANCHOR_CENTER}),
                              .filled = app.Code({1, 0}),
                              .units = Units(app),
                              .color = Color(app),
                              .fixture = app.Rarely() ? app.Id(Kind::kCalibration) : K_NULL,
                              .fixtureModes = {app.Code({0, K_USE_SOURCE_FIRST}), app.Code({0, K_USE_SOURCE_FIRST})}};
  KovGraphicListAdd(app.Id(Kind::kList), app.OrNull(&graphic));
}

void ReadGraphic(Application& app) {
  const KovId list = app.Id(Kind::kList);
  KovGraphic graphic;
  // The range follows the list's present count, so that indices stay near the graphics that exist.
  KovGraphicListGet(list, app.Integer(0, KovGraphicListCount(list)), app.OrNull(&graphic));
}

void SetRegion(Application& app) { KovImageSetRegion(app.Id(Kind::kImage), app.Id(Kind::kList)); }
void UseRegion(Application& app) { KovImageUseRegion(app.Id(Kind::kImage), app.Code({K_ON, K_OFF})); }

void SetRegionRectangle(Application& app) {
  // The position may be negative and the size larger than the image, so regions can hang over its
  // edges or miss it.
  KovImageSetRegionRectangle(app.Id(Kind::kImage), app.Real(-20, 100), app.Real(-20, 100), app.Real(0, 120),
                             app.Real(0, 120), Turn(app), Units(app));
}

void AllocCalibration(Application& app) {
  // Three rows of three. The first choices give the identity with a shift in the third column;
  // nonzero numbers in the last row add perspective.
  const double matrix[] = {app.Real({1, 0.5, -1}),      app.Real({0, 0.2}),     app.Real(-30, 30),
                           app.Real({0, -0.2}),         app.Real({1, 0.5, -1}), app.Real(-30, 30),
                           app.Real({0, 0.001, -0.02}), app.Real({0, 0.001}),   app.Real({1})};
  app.Keep(Kind::kCalibration, KovCalibrationAlloc(app.OrNull(matrix)));
}

void SetCalibration(Application& app) { KovImageSetCalibration(app.Id(Kind::kImage), app.Id(Kind::kCalibration)); }

void FreeHostObject(Application& app) {
  // The id is not taken off the Application's list, so later actions can still draw it and use an
  // object after its end.
  switch (app.Byte() % 4) {
    case 0:
      return KovImageFree(app.Id(Kind::kImage));
    case 1:
      return KovGraphicsContextFree(app.Id(Kind::kContext));
    case 2:
      return KovGraphicListFree(app.Id(Kind::kList));
    default:
      return KovCalibrationFree(app.Id(Kind::kCalibration));
  }
}

constexpr Action kActions[] = {
    SetErrorCallback, SetArgumentChecking, SetCallRouting, SetWorkerCount,     SetInstructionSetCap,
    FailAnAllocation, AllocImage,          WrapImage,      AllocChildImage,    ExchangePixels,
    CopyImage,        MarkChanged,         SaveImage,      LoadImage,          AllocContext,
    SetColor,         AllocList,           ClearList,      RenderList,         AddGraphic,
    ReadGraphic,      SetRegion,           UseRegion,      SetRegionRectangle, AllocCalibration,
    SetCalibration,   FreeHostObject};

}  // namespace

// The table has static storage, so the span stays valid for the life of the process.
std::span<const Action> HostActions() { return kActions; }

}  // namespace kov::test
