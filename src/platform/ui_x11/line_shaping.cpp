// Lays out lines that are not drawn as their characters side by side: bidirectional order by FriBiDi, shaping by
// HarfBuzz over the fonts that Xft has opened, drawing by glyph index.
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <numeric>

#include "platform/ui_x11/font.h"

namespace kov::pat::ui::x11 {
namespace {

constexpr int kFixedPointShift = 6;  // 26.6, as FreeType and HarfBuzz over it measure

int64_t ToPixels(int64_t fixedPoint) { return (fixedPoint + (1 << (kFixedPointShift - 1))) >> kFixedPointShift; }

hb_unicode_funcs_t* Unicode() { return hb_unicode_funcs_get_default(); }

bool IsMarkOrFormat(wchar_t character) {
  switch (hb_unicode_general_category(Unicode(), static_cast<hb_codepoint_t>(character))) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
      return true;
    default:
      return false;
  }
}

bool IsFormat(wchar_t character) {
  return hb_unicode_general_category(Unicode(), static_cast<hb_codepoint_t>(character)) ==
         HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

bool CharacterNeedsLayout(wchar_t character) {
  // Hangul's conjoining jamo, regional indicators (pairs make flags) and skin tones.
  constexpr std::pair<wchar_t, wchar_t> kJoinedByFonts[] = {
      {0x1100, 0x11FF}, {0xA960, 0xA97F}, {0xD7B0, 0xD7FF}, {0x1F1E6, 0x1F1FF}, {0x1F3FB, 0x1F3FF}};
  const FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(character));
  return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type) ||
         IsMarkOrFormat(character) || std::ranges::any_of(kJoinedByFonts, [&](const auto& range) {
           return character >= range.first && character <= range.second;
         });
}

// Latin and its accented letters, which long texts are mostly made of, need no layout.
constexpr wchar_t kFirstMark = 0x0300;
constexpr uint32_t kBasicCharacters = 0x10000;

const std::vector<bool>& BasicCharactersNeedingLayout() {
  static const std::vector<bool> kTable = [] {
    std::vector<bool> table(kBasicCharacters);
    for (uint32_t code = kFirstMark; code < kBasicCharacters; ++code) {
      table[code] = CharacterNeedsLayout(static_cast<wchar_t>(code));
    }
    return table;
  }();
  return kTable;
}

// The shapers of the fonts of one line. Xft may close a face that is not locked, so each is made anew for a line and
// its face stays locked while it lives.
class Shapers {
 public:
  Shapers() = default;
  Shapers(const Shapers&) = delete;
  Shapers& operator=(const Shapers&) = delete;
  ~Shapers() {
    for (const auto& [font, shaper] : shapers_) {
      hb_font_destroy(shaper);
      XftUnlockFace(font);
    }
  }

  // Null when the font's face cannot be had.
  hb_font_t* For(XftFont* font) {
    const auto known = std::ranges::find(shapers_, font, &std::pair<XftFont*, hb_font_t*>::first);
    if (known != shapers_.end()) return known->second;
    FT_Face face = XftLockFace(font);
    if (face == nullptr) return nullptr;
    hb_font_t* shaper = hb_ft_font_create(face, nullptr);
    hb_ft_font_set_load_flags(shaper, FT_LOAD_DEFAULT);
    shapers_.emplace_back(font, shaper);
    return shaper;
  }

 private:
  std::vector<std::pair<XftFont*, hb_font_t*>> shapers_;
};

struct Run {
  size_t start = 0;
  size_t end = 0;
  XftFont* font = nullptr;
  hb_script_t script = HB_SCRIPT_COMMON;
  FriBidiLevel level = 0;
  size_t firstGlyph = 0;
  size_t endGlyph = 0;
  int64_t width = 0;  // 26.6
};

bool IsNeutralScript(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// The embedding level of each character by the bidirectional algorithm, the whitespace at the end of the line at the
// paragraph's level.
std::vector<FriBidiLevel> EmbeddingLevels(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(FriBidiChar));
  const auto* characters = reinterpret_cast<const FriBidiChar*>(text.data());
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  fribidi_get_bidi_types(characters, length, types.data());
  fribidi_get_bracket_types(characters, length, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0 ||
      fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr, nullptr) == 0) {
    std::ranges::fill(levels, 0);
  }
  return levels;
}

// The order in which the runs stand from left to right: from the highest level down to the lowest odd one, each
// stretch of runs at that level or above is reversed.
std::vector<size_t> VisualOrder(const std::vector<Run>& runs) {
  std::vector<size_t> order(runs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  int highest = 0;
  int lowestOdd = std::numeric_limits<int>::max();
  for (const Run& run : runs) {
    highest = std::max<int>(highest, run.level);
    if (run.level % 2 == 1) lowestOdd = std::min<int>(lowestOdd, run.level);
  }
  for (int level = highest; level >= lowestOdd; --level) {
    for (size_t first = 0; first < order.size();) {
      size_t beyond = first;
      while (beyond < order.size() && runs[order[beyond]].level >= level) ++beyond;
      std::reverse(order.begin() + static_cast<ptrdiff_t>(first), order.begin() + static_cast<ptrdiff_t>(beyond));
      first = beyond + 1;
    }
  }
  return order;
}

// Shares the width of each cluster between its letters, in the run's direction; marks and joiners after the first
// character take none and lie where the letter before them ends. Extents are 26.6, from the run's start.
void ShareClusters(std::wstring_view text, const Run& run, const std::vector<std::pair<int64_t, int64_t>>& clusters,
                   std::vector<LineLayout::Extent>& extents) {
  const bool rightToLeft = run.level % 2 == 1;
  for (size_t start = run.start; start < run.end;) {
    size_t end = start + 1;
    while (end < run.end && clusters[end - run.start].first > clusters[end - run.start].second) ++end;
    const auto [left, right] = clusters[start - run.start];
    const auto takesWidth = [&](size_t position) { return position == start || !IsMarkOrFormat(text[position]); };
    int64_t letters = 0;
    for (size_t position = start; position < end; ++position) letters += takesWidth(position) ? 1 : 0;
    int64_t letter = 0;
    for (size_t position = start; position < end; ++position) {
      const int64_t from = (right - left) * letter / letters;
      if (takesWidth(position)) ++letter;
      const int64_t to = (right - left) * letter / letters;
      extents[position] = rightToLeft ? LineLayout::Extent{right - to, right - from, true}
                                      : LineLayout::Extent{left + from, left + to, false};
    }
    start = end;
  }
}

// Runs of one embedding level, font and script; characters of no script of their own join the run before them.
template <typename FontAfter>
std::vector<Run> SplitIntoRuns(std::wstring_view text, const std::vector<FriBidiLevel>& levels,
                               const FontAfter& fontAfter) {
  std::vector<Run> runs;
  for (size_t position = 0; position < text.size(); ++position) {
    const hb_script_t script = hb_unicode_script(Unicode(), static_cast<hb_codepoint_t>(text[position]));
    XftFont* font = fontAfter(runs.empty() ? nullptr : runs.back().font, text[position]);
    if (!runs.empty()) {
      Run& last = runs.back();
      if (last.level == levels[position] && last.font == font &&
          (IsNeutralScript(script) || last.script == script || last.script == HB_SCRIPT_COMMON)) {
        last.end = position + 1;
        if (last.script == HB_SCRIPT_COMMON && !IsNeutralScript(script)) last.script = script;
        continue;
      }
    }
    runs.push_back(
        {position, position + 1, font, IsNeutralScript(script) ? HB_SCRIPT_COMMON : script, levels[position]});
  }
  return runs;
}

// Adds the run's glyphs to the line, from the run's start, and gives its characters their extents there. A run whose
// font has no shaper has no glyphs, and its characters take no room.
void ShapeRun(std::wstring_view text, Run& run, hb_buffer_t* buffer, hb_font_t* shaper, ShapedLine& line) {
  hb_buffer_clear_contents(buffer);
  // The whole text goes in as context, so that a letter at the run's edge joins its neighbour across it.
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                      static_cast<unsigned>(run.start), static_cast<int>(run.end - run.start));
  hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (run.script != HB_SCRIPT_COMMON) hb_buffer_set_script(buffer, run.script);
  hb_buffer_guess_segment_properties(buffer);
  if (shaper != nullptr) hb_shape(shaper, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(buffer, &count);
  // Each cluster's stretch, at the place of its first character; the others' stay empty (first > second).
  std::vector<std::pair<int64_t, int64_t>> clusters(run.end - run.start, {1, 0});
  run.firstGlyph = line.glyphs.size();
  for (unsigned glyph = 0; glyph < count; ++glyph) {
    line.glyphs.push_back(
        {run.font, glyphs[glyph].codepoint, run.width + places[glyph].x_offset, -int64_t{places[glyph].y_offset}});
    auto& cluster = clusters[glyphs[glyph].cluster - run.start];
    const int64_t right = run.width + places[glyph].x_advance;
    cluster = cluster.first > cluster.second
                  ? std::pair{run.width, right}
                  : std::pair{std::min(cluster.first, run.width), std::max(cluster.second, right)};
    run.width = right;
  }
  run.endGlyph = line.glyphs.size();
  if (clusters.front().first > clusters.front().second) clusters.front() = {0, 0};
  ShareClusters(text, run, clusters, line.layout.extents);
}

// Puts the runs side by side in their visual order, and the glyphs and extents in whole pixels from the line's start.
void PlaceRuns(const std::vector<Run>& runs, ShapedLine& line) {
  int64_t x = 0;
  for (const size_t index : VisualOrder(runs)) {
    const Run& run = runs[index];
    for (size_t glyph = run.firstGlyph; glyph < run.endGlyph; ++glyph) line.glyphs[glyph].x += x;
    for (size_t position = run.start; position < run.end; ++position) {
      LineLayout::Extent& extent = line.layout.extents[position];
      extent.left = ToPixels(x + extent.left);
      extent.right = ToPixels(x + extent.right);
    }
    x += run.width;
  }
  line.layout.width = ToPixels(x);
}

}  // namespace

bool TextFont::NeedsLayout(std::wstring_view text) {
  const std::vector<bool>& basic = BasicCharactersNeedingLayout();
  return std::ranges::any_of(text, [&](wchar_t character) {
    if (character < kFirstMark) return false;
    return static_cast<uint32_t>(character) < kBasicCharacters ? basic[character] : CharacterNeedsLayout(character);
  });
}

XftFont* TextFont::FontAfter(XftFont* before, wchar_t character) const {
  if (before != nullptr && IsMarkOrFormat(character) &&
      (IsFormat(character) ||
       XftCharExists(connection_.Handle(), before, static_cast<FcChar32>(character)) == FcTrue)) {
    return before;
  }
  return FontFor(character);
}

const ShapedLine& TextFont::Shape(std::wstring_view text) const {
  if (text != shapedText_) {
    shaped_ = ShapeAnew(text);
    shapedText_ = text;
  }
  return shaped_;
}

ShapedLine TextFont::ShapeAnew(std::wstring_view text) const {
  ShapedLine line;
  line.layout.extents.resize(text.size());
  if (text.empty() || text.size() > INT_MAX) return line;
  std::vector<Run> runs = SplitIntoRuns(
      text, EmbeddingLevels(text), [this](XftFont* before, wchar_t character) { return FontAfter(before, character); });
  Shapers shapers;
  hb_buffer_t* buffer = hb_buffer_create();
  for (Run& run : runs) ShapeRun(text, run, buffer, shapers.For(run.font), line);
  hb_buffer_destroy(buffer);
  PlaceRuns(runs, line);
  return line;
}

LineLayout TextFont::LayOut(std::wstring_view text) const {
  const auto lock = LockXft();
  return Shape(text).layout;
}

// Glyphs are placed at 16-bit positions, so only those near the clip rectangle are drawn.
void TextFont::DrawShaped(XftDraw* target, Point topLeft, std::wstring_view text, const XftColor& colour,
                          const Rect& clip) const {
  const int64_t reach = int64_t{8} * LineHeight();
  const int64_t baseline = topLeft.y + fonts_.front()->ascent;
  std::vector<XftGlyphFontSpec> shown;
  for (const PlacedGlyph& glyph : Shape(text).glyphs) {
    const int64_t x = topLeft.x + ToPixels(glyph.x);
    if (x < clip.left - reach || x > clip.right + reach) continue;
    shown.push_back({glyph.font, glyph.index, static_cast<short>(x), static_cast<short>(baseline + ToPixels(glyph.y))});
  }
  if (!shown.empty()) XftDrawGlyphFontSpec(target, &colour, shown.data(), static_cast<int>(shown.size()));
}

}  // namespace kov::pat::ui::x11
