/*
 * Decides whether a stored model can be built and brings loosely stored values into the form that
 * a search uses. The Are and Is functions only judge, while the Normalise functions change the
 * model in place. Level sizes have to be judged before NormaliseRecord, which walks the levels by
 * their count. IsOverscanRecordSound serves the overscan section and has to pass before its pixels
 * are read.
 */
#include "api/stream/validation.h"

#include <algorithm>
#include <cmath>
#include <concepts>

#include "api/stream/overscan_layout.h"
#include "engine/angle/angle_settings.h"
#include "engine/overscan/overscan_model.h"

namespace kov::pat {
namespace {

// Limits the sub-models that a coarse or fine series may ask for, as the count comes from the
// stream.
constexpr int64_t kMostSubModels = 4096;
constexpr int64_t kFewestFineModels = 3;

bool IsBetween(int64_t value, int64_t least, int64_t most) { return value >= least && value <= most; }

// A side of 0 or less never fits, so a size that passes has at least one pixel.
bool FitsInto(PixelSize size, PixelSize room) {
  return IsBetween(size.width, 1, room.width) && IsBetween(size.height, 1, room.height);
}

bool IsBufferSize(PixelSize size) { return FitsInto(size, {kMaxBufferSide, kMaxBufferSide}); }

// Sides are halved with the remainder dropped: under a level 101 pixels wide, the next must be 50
// wide.
bool IsHalfOf(const StoredLevel& level, const StoredLevel& finer) {
  return CanBeHalved(finer.width, finer.height) && level.width == finer.width / 2 && level.height == finer.height / 2;
}

// A stored 2 stays 2; 0, negative numbers and 3 all become 1.
int16_t SamplingStep(int16_t stored) { return stored == 2 ? 2 : 1; }

void NormaliseAnalysisThreshold(SearchSettings& settings) {
  // The cast covers both ends with one comparison: -5 turns into 65531, which is beyond a full
  // score, and so becomes kNotSet.
  if (static_cast<uint16_t>(settings.analysisThreshold) > kFullScorePercent) settings.analysisThreshold = kNotSet;
}

// These go through the setters when the model's turned copies are made.
void NormaliseChoices(SearchSettings& settings) {
  settings.number = std::max(settings.number, kAllOccurrences);
  // kNotSet is tested first, so that the clamp cannot turn it into a real level.
  if (settings.lastLevel != kNotSet) settings.lastLevel = std::max<int16_t>(settings.lastLevel, 0);
  if (settings.levelStep != kNotSet) settings.levelStep = SamplingStep(settings.levelStep);
  if (settings.pruneMode != kNotSet && settings.pruneMode != K_ON) settings.pruneMode = K_OFF;
}

bool AreFinite(auto... values) { return (std::isfinite(values) && ...); }

bool AreAngleValuesSound(const StoredAngleValues& values) {
  // Pairs each setting with the value at the same index, so the values must be in the order of
  // kStoredAngleSettings.
  return std::equal(kStoredAngleSettings.begin(), kStoredAngleSettings.end(), values.begin(), IsSoundAngleSetting);
}

// Walks a layout in place of a stream.
struct FinitenessCheck {
  // Starts as true and can only fall, so one infinite or NaN field decides the result whatever
  // follows it.
  bool allFinite = true;

  template <typename Stored, typename T>
  void Field(const T& value) {
    // The stored type decides, not the type in memory; fields stored as integers are passed over.
    if constexpr (std::floating_point<Stored>) allFinite = allFinite && std::isfinite(value);
  }
  void Reserved(int64_t /*count*/) {}
};

bool AreAllNumbersFinite(const OverscanRecord& record) {
  FinitenessCheck check;
  // The record is walked by the layout's own transfer function, so a field added there is checked
  // here without further work.
  TransferOverscanRecord(check, record);
  return check.allFinite;
}

bool AreOverscanSizesSound(const OverscanRecord& record) {
  // The limit on the enlarged sides comes first, and the later comparisons rely on it. The margin
  // may be empty, but the enlarged size must not be smaller than the model.
  return IsBufferSize(record.enlargedSize) && FitsInto(record.modelSize, record.enlargedSize) &&
         record.modelSize == PixelSize{record.source.width, record.source.height} &&
         record.rotationBufferSize == RotationBufferSize(record.enlargedSize, record.requestedSettings.fromBuffer);
}

bool IsSeriesSound(const AngleSeries& series, int64_t fewest) {
  return IsBetween(series.count, fewest, kMostSubModels) && series.step > 0;
}

bool AreOverscanAnglesSound(const OverscanAngleSettings& angles) {
  // An overscan model keeps the default itself, never the word for it.
  const auto isSound = [](int64_t setting, double value) {
    return Truncate(value) != K_DEFAULT && IsSoundAngleSetting(setting, value);
  };
  // The fine count must be odd and at least 3, so 3, 5 and 7 pass, 4 does not, and the highest
  // possible count is 4095.
  return isSound(K_ANGLE_START, angles.angle) && isSound(K_ANGLE_RANGE_BELOW, angles.deltaNeg) &&
         isSound(K_ANGLE_RANGE_ABOVE, angles.deltaPos) && isSound(K_ANGLE_STEP, angles.angleStep) &&
         angles.angleAccuracy >= kLeastAngleAccuracy &&
         IsSoundAngleSetting(K_ANGLE_INTERPOLATION, static_cast<double>(angles.interpolationMode)) &&
         IsSeriesSound(angles.coarse, 1) && IsSeriesSound(angles.fine, kFewestFineModels) &&
         angles.fine.count % 2 == 1 && angles.aspectRatio > 0;
}

bool AreOccurrenceCounts(auto... numbers) { return (IsBetween(numbers, 0, INT16_MAX) && ...); }

}  // namespace

bool AreLevelSizesSound(const StoredRecord& record) {
  const PixelSize size{record.header.sizeX, record.header.sizeY};
  // The count has to be checked before Levels is used, because the span trusts it and levels[0]
  // needs at least one level.
  if (!IsBetween(record.levelCount, 1, kStoredLevelSlots) || !IsBufferSize(size) || size == PixelSize{1, 1})
    return false;
  const std::span<const StoredLevel> levels = record.Levels();
  // Compares each level with the one before it: 64 x 48, 32 x 24, 16 x 12 passes. With a single
  // level the range is empty and the result is true.
  return PixelSize{levels[0].width, levels[0].height} == size &&
         std::equal(levels.begin() + 1, levels.end(), levels.begin(), IsHalfOf);
}

void NormaliseRecord(StoredRecord& record) {
  StoredHeader& header = record.header;
  if (header.numberMode != K_EVERY) header.numberMode = K_DEFAULT;
  NormaliseAnalysisThreshold(header.preprocessedSettings);
  NormaliseAnalysisThreshold(header.settings);
  NormaliseChoices(header.settings);
  // Only the finest level has its depth set; the deeper ones keep what was stored.
  record.slots[0].bitsPerPixel = kBitsPerPixel;
  for (StoredLevel& level : record.Levels()) {
    level.params.stepX = SamplingStep(level.params.stepX);
    level.params.stepY = SamplingStep(level.params.stepY);
    level.params.peakAllowance = static_cast<int32_t>(level.params.peakAllowance);
  }
}

void NormaliseAngleValues(StoredAngleValues& values) {
  for (size_t i = 0; i < values.size(); ++i) values[i] = TidyAngleSetting(kStoredAngleSettings[i], values[i]);
}

bool AreSettingsSound(const StoredModel& model) {
  const StoredHeader& header = model.record.header;
  // Angle values and an overscan section are optional, and an absent one counts as sound. A
  // section that is present must have the model size of the header.
  return AreFinite(header.referenceX, header.referenceY, header.settings.acceptance, header.settings.certainty) &&
         (!model.angleValues || AreAngleValuesSound(*model.angleValues)) &&
         (!model.overscan || model.overscan->record.modelSize == PixelSize{header.sizeX, header.sizeY});
}

bool IsOverscanRecordSound(const OverscanRecord& record) {
  // The cheap test for finite numbers runs first, so the size and angle rules below never see a
  // NaN.
  return AreAllNumbersFinite(record) && AreOverscanSizesSound(record) &&
         AreOverscanAnglesSound(record.requestedSettings) &&
         AreOccurrenceCounts(record.number, record.fineSettings.number, record.coarseSettings.number);
}

}  // namespace kov::pat
