// Automatic model selection. A good model has more detail than the image on average, is still found when the image is
// a little blurred, and scores well above anything that could be taken for it. A grid of windows is tried for that.
#pragma once

#include "engine/auto_model/request.h"
#include "host/host_api.h"

namespace kov::pat {

// Teaches the best windows of the image and returns the first, or K_NULL with an error reported.
//
// `models` has room for the number wanted and receives them best first, K_NULL where there are no more. If it is null
// only the first is made. When memory runs out among the trials, that is reported, and the best so far are taught.
KovId AllocAutoModelCore(KovId image, const AutoModelRequest& request, KovId* models);

}  // namespace kov::pat
