/*
 * Clips a result to the positions where the model fits, and deals the rows out to workers in
 * contiguous shares.
 */
#include "kernels_windowed/region.h"

#include <algorithm>

namespace kov::pat {

ScoredRegion ScoredRegionOf(int64_t resultWidth, int64_t resultHeight, const ImageView& image, const ImageView& model) {
  const int64_t columns = std::min(resultWidth, image.width - model.width + 1);
  const int64_t rows = std::min(resultHeight, image.height - model.height + 1);
  // An empty model must be caught too: a width of 0 would otherwise allow one column more than the
  // image has.
  if (std::min({columns, rows, model.width, model.height}) <= 0) return {};
  return {columns, rows};
}

double WorkOf(const ScoredRegion& region, const ImageView& model) {
  // The cast comes first so that the whole product is formed in double and cannot overflow an
  // integer.
  return static_cast<double>(region.rows) * region.columns * model.width * model.height;
}

Share KernelShare(int64_t rows, int64_t workers, int64_t worker) { return ShareEvenly(rows, workers, worker); }

Share RowRunnerShare(int64_t rows, int64_t step, int64_t workers, int64_t worker) {
  if (step == 1) return ShareWithLongLast(rows, workers, worker);
  // Shares out pairs, then doubles them. With 11 rows and 2 workers, 5 pairs split 3 and 2: rows 0
  // to 5, then 6 to 10 with the odd row.
  const Share pairs = ShareEvenly(rows / 2, workers, worker);
  const int64_t first = 2 * pairs.first;
  return {first, worker == workers - 1 ? rows - first : 2 * pairs.count};
}

}  // namespace kov::pat
