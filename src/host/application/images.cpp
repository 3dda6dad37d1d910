// kov.h: images and image files.
#include "host/application/application_call.h"
#include "host/images/buffer.h"
#include "host/images/files.h"
#include "host/images/pixels.h"

using namespace kov;
using namespace kov::host;

namespace {

// KovImagePut only reads at this address, but KovImageGet passes memory that it then writes to
// through the returned view. Size and layout come from `image`, so a caller supplies just an
// address and a pitch, and both are checked before the view exists.
View ApplicationMemory(const View& image, const uint8_t* pixels, int64_t pitch) {
  Require(pixels != nullptr, L"The pixel address is null.");
  CheckPitch(image, pitch);
  return ViewLike(image, pixels, pitch);
}

// A std::string must not be built from a null pointer, so the check has to come before the
// conversion in the return.
std::string CheckedPath(const char* path) {
  Require(path != nullptr, L"The path is null.");
  return path;
}

}  // namespace

KovId KovImageAlloc(int64_t width, int64_t height) {
  return ApplicationCall([&] { return HostBufAlloc2d({width, height}); });
}

KovId KovImageAllocBands(int64_t width, int64_t height, int64_t bands, int64_t bits) {
  return ApplicationCall([&] {
    // The choice below turns whatever is not 8 into 16 bits; without this check a request for 12
    // would quietly allocate 16-bit bands.
    Require(bits == 8 || bits == 16, L"A band must have 8 or 16 bits.");
    return HostBufAllocColor(bands, {width, height}, bits == 8 ? PixelType::kUint8 : PixelType::kUint16);
  });
}

KovId KovImageWrap(uint8_t* pixels, int64_t width, int64_t height, int64_t pitch) {
  return ApplicationCall([&] { return HostBufCreate2d(pixels, {width, height}, pitch); });
}

KovId KovImageChild(KovId parent, int64_t x, int64_t y, int64_t width, int64_t height) {
  return ApplicationCall([&] { return HostBufChild2d(parent, {x, y, width, height}); });
}

void KovImagePut(KovId image, const uint8_t* pixels, int64_t pitch) {
  ApplicationCall([&] {
    auto& to = Get<Buffer>(image);
    // The view is made from Pixels() before Modify() is called, so a refused address or pitch
    // leaves the image unmodified.
    const View from = ApplicationMemory(to.Pixels(), pixels, pitch);
    CopyPixels(from, to.Modify());
  });
}

void KovImageGet(KovId image, uint8_t* pixels, int64_t pitch) {
  ApplicationCall([&] {
    // The image is only read here, hence Pixels() and not Modify(); the same view also gives the
    // application's memory its shape.
    const View& from = Get<Buffer>(image).Pixels();
    CopyPixels(from, ApplicationMemory(from, pixels, pitch));
  });
}

void KovImageCopy(KovId source, KovId destination) {
  ApplicationCall([&] { HostBufCopy(source, destination); });
}

void KovImageChanged(KovId image) {
  ApplicationCall([&] { MarkImageChanged(image); });
}

int64_t KovImageWidth(KovId image) {
  return ApplicationCall([&] { return ImageWidth(image); });
}

int64_t KovImageHeight(KovId image) {
  return ApplicationCall([&] { return ImageHeight(image); });
}

void KovImageFree(KovId image) {
  ApplicationCall([&] { HostBufFree(image); });
}

KovId KovImageLoad(const char* path) {
  // CheckedPath runs inside the lambda, so that its refusal is raised within ApplicationCall.
  return ApplicationCall([&] { return LoadGreyImage(CheckedPath(path)); });
}

void KovImageSave(KovId image, const char* path) {
  // Both arguments are evaluated before SavePng starts, so a null path is refused before anything
  // is saved.
  ApplicationCall([&] { SavePng(Get<Buffer>(image).Pixels(), CheckedPath(path)); });
}
