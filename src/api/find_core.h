// What a find does round the search itself: it applies the image's region, and picks the search that suits a model.
//
// All ids are live. Failures are reported.
#pragma once

#include <span>

#include "kov/kov.h"

namespace kov::pat {

void FindModelCore(KovId image, KovId model, KovId result);

enum class FindMode {
  kSeparate,  // models[i] into results[i]
  kPooled,    // all models into the one result
};

// There is at least one model.
void FindMultipleModelCore(KovId image, std::span<const KovId> models, std::span<const KovId> results, FindMode mode);

}  // namespace kov::pat
