// The score of one model with don't-care pixels at every position of an image.
#pragma once

#include "kernels/processor_info.h"
#include "kernels/score_map.h"

namespace kov::pat {

// Writes, several times faster, the very map that a scan with the step-1 position kernels writes when only positive
// correlation counts:
//
// - A score is the quotient in double precision, rounded half up.
// - Pruned, the scan goes along each row, and a position that it scores as 0 sets its right neighbour and the three
//   below it to 0 unscored.
// - A map of at least 4 rows whose work exceeds HostMpPeakScanThreshold2 is split as ShareWithLongLast says, and
//   pruning does not cross from one band to the next.
//
// Reads the model's pixels, care mask and step-1 constants, and not the job's sums. Returns false, and touches nothing,
// when the flags allow no vector kernel, the model has no care mask, or it needs 64-bit sums.
bool ComputeMaskedScoreMap(const ScoreMapJob& job, ProcessingPathFlags flags, Evaluation evaluation);

}  // namespace kov::pat
