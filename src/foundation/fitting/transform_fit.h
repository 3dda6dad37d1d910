// Converts rectangles between world and pixel units.
//
// A calibration may map a rectangle onto any quadrilateral. The result is the rectangle that best stands for it: its
// direction is averaged over the four sides and its extents run between the midpoints of opposite sides.
#pragma once

#include <functional>
#include <optional>

#include "foundation/geometry/rotated_rect.h"
#include "host/host_api.h"

namespace kov::pat {

enum class ConversionStatus { kDone = 0, kNotConvertible = 1, kNotConverged = 2 };

// The calibration of an image: {image, HostCalTransformFn}.
struct PointConversion {
  KovId object = 0;
  std::function<decltype(HostCalTransformFn)> convert;
};

struct ConvertedRect {
  RotatedRect rect;       // its position names the same reference point as the input's
  bool mirrored = false;  // the conversion turned the figure over
};

// Nothing when the point cannot be converted.
std::optional<Point2D> ConvertPoint(const PointConversion& conversion, CalDirection direction, Point2D point);

// Converts the four corners and fits a rectangle to them, with its angle in [0, 360). When a corner cannot be
// converted or is not finite, `output` stays untouched. `input` may be `output.rect`.
[[nodiscard]] ConversionStatus FitConvertedRect(const PointConversion& conversion, CalDirection direction,
                                                RectReference reference, const RotatedRect& input,
                                                ConvertedRect& output);

[[nodiscard]] inline ConversionStatus FitTransformWithCode(const PointConversion& conversion, RectReference reference,
                                                           const RotatedRect& input, ConvertedRect& output,
                                                           CalDirection direction) {
  return FitConvertedRect(conversion, direction, reference, input, output);
}

// From world units to pixels.
[[nodiscard]] inline ConversionStatus FitTransform(const PointConversion& conversion, RectReference reference,
                                                   const RotatedRect& world, ConvertedRect& pixels) {
  return FitTransformWithCode(conversion, reference, world, pixels, CalDirection::kToPixel);
}

// Searches for the world rectangle that FitTransform turns into `pixels`, to within a twentieth of a pixel.
// With kNotConverged `world` holds the best estimate; with kNotConvertible it is untouched.
[[nodiscard]] ConversionStatus FitTransformInverse(const PointConversion& conversion, RectReference reference,
                                                   const RotatedRect& pixels, ConvertedRect& world);

}  // namespace kov::pat
