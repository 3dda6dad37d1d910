// The images on which windows are judged.
#pragma once

#include <optional>

#include "engine/auto_model/analysis_layout.h"
#include "foundation/resources/host_id_holder.h"
#include "host/host_api.h"

namespace kov::pat {

// All have the layout's reduced size.
struct AnalysisImages {
  HostBufferHolder sharp;     // trial models are cut from it; a view of the image when nothing is reduced
  HostBufferHolder smoothed;  // they are searched in it, as in a slightly defocused frame
  HostBufferHolder detail;    // the local contrast of the smoothed image, inside a frame of zeros
};

// `image` is 8-bit and outlives the result. Nothing when memory runs out.
std::optional<AnalysisImages> PrepareAnalysisImages(KovId image, const AnalysisLayout& layout);

// The mean grey of a rectangle inside an 8-bit image. Nothing when memory runs out.
std::optional<double> MeanOf(KovId image, const PixelRect& area);

}  // namespace kov::pat
