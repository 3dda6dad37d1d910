#include "platform/ui_x11/font.h"

#include <string>

namespace kov::pat::ui::x11 {
namespace {

// Xft measures in 16 bits, so long texts are measured and drawn in runs of at most this length, which stay far
// narrower.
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
  if (font == nullptr) return nullptr;
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  FcFontSet* others = nullptr;
  if (wanted != nullptr) {
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    XftDefaultSubstitute(display, DefaultScreen(display), wanted);
    FcResult result = FcResultNoMatch;
    others = FcFontSort(nullptr, wanted, FcTrue, nullptr, &result);
  }
  return std::unique_ptr<TextFont>(new TextFont(connection, font, wanted, others));
}

TextFont::TextFont(const Connection& connection, XftFont* font, FcPattern* wanted, FcFontSet* others)
    : connection_(connection), fonts_{font}, wanted_(wanted), others_(others) {}

TextFont::~TextFont() {
  const auto lock = LockXft();
  for (XftFont* font : fonts_) XftFontClose(connection_.Handle(), font);
  if (others_ != nullptr) FcFontSetDestroy(others_);
  if (wanted_ != nullptr) FcPatternDestroy(wanted_);
}

XftFont* TextFont::FontFor(wchar_t character) const {
  const bool basic = static_cast<uint32_t>(character) < kBasicCharacters;
  if (basic && basicFonts_[character] != nullptr) return basicFonts_[character];
  XftFont*& known = basic ? basicFonts_[character] : fontOfCharacter_[character];
  if (known == nullptr) known = FindFontFor(character);
  return known;
}

XftFont* TextFont::FindFontFor(wchar_t character) const {
  XftFont* main = fonts_.front();
  if (XftCharExists(connection_.Handle(), main, static_cast<FcChar32>(character)) == FcTrue) return main;
  XftFont* chosen = main;
  for (int index = 0; others_ != nullptr && index < others_->nfont; ++index) {
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(others_->fonts[index], FC_CHARSET, 0, &characters) != FcResultMatch ||
        FcCharSetHasChar(characters, static_cast<FcChar32>(character)) == FcFalse) {
      continue;
    }
    if (XftFont* other = OpenOther(index)) {
      chosen = other;
      break;
    }
  }
  return chosen;
}

XftFont* TextFont::OpenOther(int index) const {
  const auto opened = openedOthers_.find(index);
  if (opened != openedOthers_.end()) return opened->second;
  XftFont* font = nullptr;
  if (FcPattern* prepared = FcFontRenderPrepare(nullptr, wanted_, others_->fonts[index])) {
    // Xft takes the pattern over, also when it cannot open the font.
    font = XftFontOpenPattern(connection_.Handle(), prepared);
  }
  if (font != nullptr) fonts_.push_back(font);
  openedOthers_[index] = font;
  return font;
}

template <typename Step>
void TextFont::ForEachRun(std::wstring_view text, const Step& step) const {
  XftFont* next = text.empty() ? nullptr : FontFor(text.front());
  for (size_t start = 0; start < text.size() && connection_.CanSend();) {
    XftFont* font = next;
    size_t end = start + 1;
    for (; end < text.size() && end - start < kCharactersPerRun; ++end) {
      next = FontFor(text[end]);
      if (next != font) break;
    }
    const std::wstring_view run = text.substr(start, end - start);
    XGlyphInfo extents{};
    XftTextExtents32(connection_.Handle(), font, Characters(run), static_cast<int>(run.size()), &extents);
    if (!step(run, font, extents.xOff)) return;
    start = end;
  }
}

int64_t TextFont::Width(std::wstring_view text) const {
  const auto lock = LockXft();
  if (NeedsLayout(text)) return Shape(text).layout.width;
  int64_t width = 0;
  ForEachRun(text, [&](std::wstring_view, XftFont*, int runWidth) {
    width += runWidth;
    return true;
  });
  return width;
}

// The server places glyphs at 16-bit positions, so a text wider than that is drawn in runs, each of which starts near
// the clip rectangle; runs that lie wholly outside it are only measured. Every font sits on the main font's baseline.
void TextFont::Draw(XftDraw* target, Point topLeft, std::wstring_view text, const XftColor& colour,
                    const Rect& clip) const {
  const XRectangle area{0, 0, static_cast<unsigned short>(clip.Width()), static_cast<unsigned short>(clip.Height())};
  const auto lock = LockXft();
  XftDrawSetClipRectangles(target, clip.left, clip.top, &area, 1);
  if (NeedsLayout(text)) {
    DrawShaped(target, topLeft, text, colour, clip);
    return;
  }
  const int baseline = topLeft.y + fonts_.front()->ascent;
  int64_t x = topLeft.x;
  ForEachRun(text, [&](std::wstring_view run, XftFont* font, int width) {
    if (x >= clip.right) return false;
    if (x + width > clip.left) {
      XftDrawString32(target, &colour, font, static_cast<int>(x), baseline, Characters(run),
                      static_cast<int>(run.size()));
    }
    x += width;
    return true;
  });
}

}  // namespace kov::pat::ui::x11
