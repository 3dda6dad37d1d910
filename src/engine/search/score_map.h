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

// Fills a map of the size of the area's box: at once where a kernel can, else position by position. A pruned level
// goes back for the positions that it skipped beside a score, or is scored in full where a few rows spread over it
// foretell that pruning would not pay for that; `evaluation` receives which it was. Fails with kNoMemory.
Status ScoreTopLevel(const SearchContext& search, const LevelRecord& model, const SearchArea& area, const ScoreMap& map,
                     Evaluation& evaluation);

// Scores every position of a strip of the area in full, into one map for each model. `pixels` are the strip's own.
using StripScorer = std::function<Status(const ImageView& pixels, std::span<const ScoreMap> maps)>;

// A position whose model overhangs the area's pixels reads black there, so its score can be 0 beside the peak of a
// pattern that lies wholly inside, and pruning by that 0 would skip the peak. Where the area overhangs on the left or
// at the top, this scores the first column and the first row of positions that lie wholly inside again, and gives
// them the new scores wherever pruning left them none. Fails as the scorer does.
Status RescoreBesideOverhang(const SearchArea& area, PixelSize model, std::span<const ScoreMap> maps,
                             const StripScorer& scoreStrip);

// Scores runs of positions of a map in full, each into the same place of another map of the same size.
using RunScorer = std::function<Status(std::span<const MapRun> runs, const ScoreMap& into)>;

// Pruning skips a position beside one that scores nothing, and marks it with kPrunedScore; the sharp peak of a small
// or finely textured pattern can lie there. This scores every skipped position that has a neighbour with a score,
// and then those beside the new scores, until none is left beside one: what stays skipped has no neighbour that scores
// more than kPrunedScore. `scores`, of the map's size, receives the new scores first. Fails as the scorer does.
Status RescoreBesideScores(const ScoreMap& map, const ScoreMap& scores, const RunScorer& scoreRuns);

}  // namespace kov::pat
