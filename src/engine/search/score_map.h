// The score of a model at every position of the top level.
#pragma once

#include <cstdint>

#include "engine/search/search_area.h"
#include "engine/search/search_context.h"

namespace kov::pat {

// Gives the workspace at least `count` score maps with one element for each position of the box. Fails with kNoMemory.
Status EnsureScoreMapImages(SearchWorkspace& workspace, int64_t count, const PositionBox& box);

// Fills a map of the size of the area's box: at once where a kernel can, else position by position. Fails with
// kNoMemory.
Status ScoreTopLevel(const SearchContext& search, const LevelRecord& model, const SearchArea& area,
                     const ScoreMap& map);

}  // namespace kov::pat
