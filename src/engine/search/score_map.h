// The score of a model at every position of the top level.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/search/search_area.h"
#include "engine/search/search_context.h"

namespace kov::pat {

// Gives the workspace at least `count` score maps with one element for each position of the box. Fails with kNoMemory.
Status EnsureScoreMapImages(SearchWorkspace& workspace, int64_t count, const PositionBox& box);

// Fills a map of the size of the area's box: at once where a kernel can, else position by position. Fails with
// kNoMemory.
Status ScoreTopLevel(const SearchContext& search, const LevelRecord& model, const SearchArea& area,
                     const ScoreMap& map);

// Scores every position of a strip of the area in full, into one map for each model. `pixels` are the strip's own.
using StripScorer = std::function<Status(const ImageView& pixels, std::span<const ScoreMap> maps)>;

// A position whose model overhangs the area's pixels reads black there, so its score can be 0 beside the peak of a
// pattern that lies wholly inside, and pruning by that 0 would skip the peak. Where the area overhangs on the left or
// at the top, this scores the first column and the first row of positions that lie wholly inside again, and gives
// them the new scores wherever pruning left them none. Fails as the scorer does.
Status RescoreBesideOverhang(const SearchArea& area, PixelSize model, std::span<const ScoreMap> maps,
                             const StripScorer& scoreStrip);

// Pruning skips a position beside one that scores nothing, and the sharp peak of a small or finely textured pattern
// can lie there. This scores every position that has no score but a neighbour that has one, again and again until
// every such position has been scored once. What stays skipped has no neighbour with a positive score. Fails as the
// scorer does.
Status RescoreBesideScores(const SearchArea& area, PixelSize model, const ScoreMap& map, const StripScorer& scoreStrip);

}  // namespace kov::pat
