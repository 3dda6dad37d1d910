#include "platform/ui_x11/font.h"

#include <string>

namespace kov::pat::ui::x11 {
namespace {

// Xft measures in 16 bits, so long texts are measured and drawn in runs of this length, which stay far narrower.
constexpr size_t kCharactersPerRun = 256;

const FcChar32* Characters(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(FcChar32));
  return reinterpret_cast<const FcChar32*>(text.data());
}

}  // namespace

std::unique_ptr<TextFont> TextFont::Open(const Connection& connection, int pixelSize) {
  Display* display = connection.Handle();
  const std::string name = "sans-serif:pixelsize=" + std::to_string(pixelSize);
  const auto lock = LockXft();
  // Closing a connection cleans its extensions up newest first, and Xft's clean-up uses Render. Were Render the newer
  // one, that would bring back its record of the connection, for a later connection at the same address to trip over.
  int firstEvent = 0;
  int firstError = 0;
  XRenderQueryExtension(display, &firstEvent, &firstError);
  XftFont* font = XftFontOpenName(display, DefaultScreen(display), name.c_str());
  return std::unique_ptr<TextFont>(font == nullptr ? nullptr : new TextFont(connection, font));
}

TextFont::~TextFont() {
  const auto lock = LockXft();
  XftFontClose(connection_.Handle(), font_);
}

int64_t TextFont::Width(std::wstring_view text) const {
  const auto lock = LockXft();
  int64_t width = 0;
  for (size_t start = 0; start < text.size() && connection_.CanSend(); start += kCharactersPerRun) {
    width += RunWidth(text.substr(start, kCharactersPerRun));
  }
  return width;
}

// The server places glyphs at 16-bit positions, so a text wider than that is drawn in runs, each of which starts near
// the clip rectangle; runs that lie wholly outside it are only measured.
void TextFont::Draw(XftDraw* target, Point topLeft, std::wstring_view text, const XftColor& colour,
                    const Rect& clip) const {
  const XRectangle area{0, 0, static_cast<unsigned short>(clip.Width()), static_cast<unsigned short>(clip.Height())};
  const auto lock = LockXft();
  XftDrawSetClipRectangles(target, clip.left, clip.top, &area, 1);
  int64_t x = topLeft.x;
  for (size_t start = 0; start < text.size() && x < clip.right && connection_.CanSend(); start += kCharactersPerRun) {
    const std::wstring_view run = text.substr(start, kCharactersPerRun);
    const int width = RunWidth(run);
    if (x + width > clip.left) {
      XftDrawString32(target, &colour, font_, static_cast<int>(x), topLeft.y + font_->ascent, Characters(run),
                      static_cast<int>(run.size()));
    }
    x += width;
  }
}

int TextFont::RunWidth(std::wstring_view run) const {
  XGlyphInfo extents{};
  XftTextExtents32(connection_.Handle(), font_, Characters(run), static_cast<int>(run.size()), &extents);
  return extents.xOff;
}

}  // namespace kov::pat::ui::x11
