#include "platform/ui/line_layout.h"

#include <algorithm>

namespace kov::pat::ui {

int64_t LineLayout::CaretAt(size_t position) const {
  if (position < extents.size()) {
    const Extent& extent = extents[position];
    return extent.rightToLeft ? extent.right : extent.left;
  }
  if (extents.empty()) return 0;
  const Extent& last = extents.back();
  return last.rightToLeft ? last.left : last.right;
}

std::vector<std::pair<int64_t, int64_t>> LineLayout::Stretches(size_t first, size_t beyond) const {
  std::vector<std::pair<int64_t, int64_t>> drawn;
  for (size_t position = first; position < std::min(beyond, extents.size()); ++position) {
    if (extents[position].right > extents[position].left) {
      drawn.emplace_back(extents[position].left, extents[position].right);
    }
  }
  std::ranges::sort(drawn);
  std::vector<std::pair<int64_t, int64_t>> joined;
  for (const auto& stretch : drawn) {
    if (!joined.empty() && stretch.first <= joined.back().second) {
      joined.back().second = std::max(joined.back().second, stretch.second);
    } else {
      joined.push_back(stretch);
    }
  }
  return joined;
}

}  // namespace kov::pat::ui
