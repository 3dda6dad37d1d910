// Which levels of its pyramid a model is best searched at.
#pragma once

#include "engine/model/model_record.h"

namespace kov::pat {

// Sets `analysisFirstLevel`: the coarsest level at which the pattern still correlates reliably with itself, however
// it lies on the pixel grid.
void AnalyseModelLevels(ModelRecord& model);
// Runs the analysis unless `analysisValid` is set, and sets that. Concurrent searches of one model may call it.
// An analysis holds only for the threshold that it was made with: a change of K_PARAM_ANALYSIS_THRESHOLD clears
// `analysisValid`, as does preprocessing a model that is not preprocessed, and the analysis is made again when a
// search, a preprocessing or a question about the chosen levels next needs it.
void EnsureLevelAnalysis(ModelRecord& model);

// The coarsest level with enough pixels to search, or the next finer one at the most careful speed.
int AutomaticFirstLevel(const ModelRecord& model);
// The coarsest level at which the accuracy and the pattern's smoothness let a search end.
int AutomaticLastLevel(const ModelRecord& model);

// Sets `computedFirstLevel` and `computedLastLevel`, regardless of the search window and of levels set by number.
void ComputeDefaultLevels(ModelRecord& model);

}  // namespace kov::pat
