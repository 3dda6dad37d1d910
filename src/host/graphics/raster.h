// Turning graphics into pixels.
#pragma once

#include <span>

#include "host/images/buffer.h"

namespace kov::host {

// Draws each in its own colour, clipped to the image. Refuses world units on an image without a calibration.
void Render(std::span<const KovGraphic> graphics, Buffer& image);

}  // namespace kov::host
