// The plain data of an overscan model: everything that a model file holds of it, but for the pixels.
#pragma once

#include <array>
#include <cstdint>

#include "engine/model/search_settings.h"
#include "foundation/geometry/point2d.h"
#include "host/host_api.h"
#include "kov/kpat.h"

namespace kov::pat {

inline constexpr double kLeastAngleAccuracy = 0.05;  // in degrees

// Evenly spaced angles, in degrees.
struct AngleSeries {
  int64_t count = 0;
  double first = 0;
  double step = 0;
  double last = 0;  // only stored

  // The index may lie between two angles.
  double At(double index) const { return index * step + first; }
};

// A new block holds the defaults of what the user sets; angle_series.h derives the rest.
struct OverscanAngleSettings {
  bool angleSearch = false;
  double angle = 0;  // the nominal one
  double deltaNeg = 180;
  double deltaPos = 180;
  double angleStep = 5;  // or K_STEP_FROM_PATTERN
  double angleAccuracy = 1;
  int64_t interpolationMode = K_INTERPOLATE_BILINEAR;

  bool fromBuffer = false;  // the model has no margin, so its turned copies have don't-care corners
  double aspectRatio = 1;   // of the pixels

  AngleSeries coarse;
  bool fullTurn = false;
  AngleSeries fine;  // an odd number of them, at least 3
  double fineCentre = 0;
  bool narrowRange = false;  // the fine angles span the whole range, so the target is never turned

  // Only stored.
  double maxRotation = 0;  // 360 if the whole margin fitted into the image
  std::array<double, 8> reservedAngles{};
  int64_t spareCount = 21;
  double spareA = 0.1;
  double spareB = 0.6;
};

// What a set of sub-models is searched with. A new block leaves to the library whatever can be left to it.
struct SubModelSettings {
  int64_t accuracy = K_ACCURACY_NORMAL;
  int64_t speed = K_SPEED_NORMAL;
  int64_t number = 1;
  int64_t firstLevel = K_DEFAULT;
  int64_t lastLevel = K_DEFAULT;
  int64_t levelStep = K_DEFAULT;
  int64_t pruneMode = K_DEFAULT;
  int64_t borderMode = K_BORDER_OVERHANG;  // not stored
  double acceptance = kDefaultAcceptance;  // the user's, for the occurrences
  double certainty = kDefaultCertainty;
  double subAcceptance = K_DEFAULT;  // the sub-models' own; automatic as K_DEFAULT or kNotSet
  double marginX = K_DEFAULT;
  double marginY = K_DEFAULT;

  bool HasAutomaticAcceptance() const { return subAcceptance == K_DEFAULT || subAcceptance == kNotSet; }
  bool operator==(const SubModelSettings&) const = default;
};

constexpr SubModelSettings SubModelDefaults(int64_t lastLevel) {
  return {.accuracy = K_ACCURACY_FINE,
          .speed = K_SPEED_HASTY,
          .lastLevel = lastLevel,
          .levelStep = 1,
          .pruneMode = K_ON,
          .marginX = kDefaultMarginPercent,
          .marginY = kDefaultMarginPercent};
}

// Highest power first.
using Cubic = std::array<double, 4>;

// How far off a sub-model reports the position of a pattern, by the degrees that the pattern is turned against it.
struct Drift {
  Cubic x{};
  Cubic y{};
};

// A new record holds the defaults.
struct OverscanRecord {
  PixelSize modelSize;
  PixelRect source;              // where the model lay in the image that it was taught from
  PixelSize enlargedSize;        // of the model with its margin, which is equally wide on opposite sides
  PixelSize rotationBufferSize;  // as RotationBufferSize gives it

  OverscanAngleSettings requestedSettings;
  double stepPercentage = K_DEFAULT;  // K_ANGLE_ACCURACY_SCORE
  double stepFactor = 0.5;            // K_ANGLE_STEP_FRACTION

  int64_t number = 1;              // 0 for all
  int64_t numberMode = K_DEFAULT;  // or K_EVERY
  PixelRect region;                // the search window; a size of 0 sets no limit
  Point2D referenceOffset;         // from the model's centre
  int64_t firstLevel = K_DEFAULT;  // these two only answer inquiries
  int64_t lastLevel = K_DEFAULT;
  SubModelSettings fineSettings = SubModelDefaults(0);    // down to full resolution
  SubModelSettings coarseSettings = SubModelDefaults(2);  // down to a quarter of it

  Drift drift;  // of the middle fine sub-model
  bool driftCalibrated = false;

  // Only stored.
  double reservedA = 0;
  double reservedB = 0;
  int64_t reservedC = 0;
};

}  // namespace kov::pat
