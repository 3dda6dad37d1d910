// A model as a file holds it: plain data, between the bytes on one side and the engine on the other.
//
//   saving     PatObject -> ToStoredModel (model_conversion.h) -> WriteStoredModel (model_writer.h) -> bytes
//   restoring  bytes -> ReadStoredModel (model_reader.h), which also validates -> ToModelObject -> PatObject
//
// docs/model-format.md describes the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/model/model_pyramid.h"
#include "engine/model/search_settings.h"
#include "engine/overscan/overscan_record.h"
#include "kov/kpat.h"

namespace kov::pat {

// The fields of a ModelRecord that are stored, under the same names.
struct StoredHeader {
  uint16_t handle = 0;
  uint16_t modelKind = 0;
  int64_t sourceOffsetX = 0;
  int64_t sourceOffsetY = 0;
  int64_t sizeX = 0;
  int64_t sizeY = 0;
  uint16_t preprocessed = 0;
  uint16_t headerTag = 0;
  float referenceX = 0;
  float referenceY = 0;
  SearchSettings preprocessedSettings;
  SearchSettings settings;
  int16_t spareIndex = 0;
  float setting47 = 0;
  float setting48 = 0;
  int64_t numberMode = K_DEFAULT;
  uint16_t useCount = 0;
};

struct StoredLevel {
  int64_t width = 0;
  int64_t height = 0;
  int64_t bitsPerPixel = 0;
  ReductionKind reductionKind = ReductionKind::kNone;
  LevelParams params;
  std::vector<uint8_t> pixels;        // packed rows
  std::vector<uint8_t> dontCareBits;  // one bit a pixel, each row in whole bytes; empty if every pixel counts

  int64_t DontCareRowBytes() const { return (width + kBitsPerByte - 1) / kBitsPerByte; }
  int64_t DontCareBytes() const { return DontCareRowBytes() * height; }

  // The level must have its bits.
  bool IsDontCare(int64_t x, int64_t y) const { return (dontCareBits[ByteOf(x, y)] & BitOf(x)) != 0; }
  // Gives the level its bits if it has none.
  void MarkDontCare(int64_t x, int64_t y) {
    dontCareBits.resize(DontCareBytes());
    dontCareBits[ByteOf(x, y)] |= BitOf(x);
  }

 private:
  static constexpr int64_t kBitsPerByte = 8;

  int64_t ByteOf(int64_t x, int64_t y) const { return y * DontCareRowBytes() + x / kBitsPerByte; }
  static uint8_t BitOf(int64_t x) { return 1 << (x % kBitsPerByte); }
};

// A deeper pyramid is cut off here, and its further levels are made anew on restoring.
inline constexpr int kStoredLevelSlots = 8;

struct StoredRecord {
  StoredHeader header;
  uint16_t levelCount = 0;
  std::array<StoredLevel, kStoredLevelSlots> slots;

  // The slots that are in use. The count must not exceed the slots.
  std::span<StoredLevel> Levels() { return {slots.data(), levelCount}; }
  std::span<const StoredLevel> Levels() const { return {slots.data(), levelCount}; }
};

// The angle settings of a classic model, in the order in which they are stored.
inline constexpr std::array<int64_t, 11> kStoredAngleSettings = {
    K_ANGLE_SWITCH,        K_ANGLE_START,          K_ANGLE_RANGE_BELOW,   K_ANGLE_RANGE_ABOVE,
    K_ANGLE_STEP,          K_ANGLE_ACCURACY,       K_ANGLE_REFINE_WINDOW, K_ANGLE_TRACE,
    K_ANGLE_INTERPOLATION, K_ANGLE_ACCURACY_SCORE, K_ANGLE_STEP_FRACTION};
using StoredAngleValues = std::array<double, kStoredAngleSettings.size()>;

struct StoredOverscan {
  OverscanRecord record;
  std::vector<uint8_t> pixels;  // packed rows of the model with its margin
};

struct StoredModel {
  // At most one of these two. The oldest files have neither.
  std::optional<StoredAngleValues> angleValues;
  std::optional<StoredOverscan> overscan;

  StoredRecord record;
};

}  // namespace kov::pat
