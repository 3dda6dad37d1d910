// The fixed blocks of a stored model, each described once: a Transfer function writes its block when it is given a
// ByteWriter, and reads it when it is given a ByteReader.
#pragma once

#include <cstdint>

#include "api/stream/byte_stream.h"
#include "api/stream/stored_model.h"

namespace kov::pat {

// The first word of a stream says which prefix it has, if any.
inline constexpr uint32_t kAnglePrefixCode = 0x0100CAFE;
inline constexpr uint32_t kOverscanPrefixCode = 0x1BADCAFE;
inline constexpr int64_t kAnglePrefixFillerWords = 70;
inline constexpr int64_t kOverscanPrefixFillerWords = 251;

// The generations of the record, which rise with their codes. Only the last two are written.
enum class RecordCode : uint32_t {
  kFirstSixBit = 0x2357BD00,
  kSecondSixBit = 0x26081963,
  kThirdSixBit = 0x2CC1701D,
  kShortForm = 0x2CC1701E,
  kLongForm = 0x2CD000D0,  // for sizes and places beyond 16 bits
};
inline constexpr uint16_t kRecordVersion = 1;

// Goes before each level's don't-care bits.
enum class DontCareMarker : uint16_t { kBitsFollow = 4, kNone = 5 };

template <typename Stored>
void TransferWindow(auto& stream, auto& settings) {
  As<Stored>(stream, settings.regionOffsetX, settings.regionOffsetY, settings.regionSizeX, settings.regionSizeY);
}

template <typename Stored>
void TransferPlaceAndSize(auto& stream, auto& header) {
  As<Stored>(stream, header.sourceOffsetX, header.sourceOffsetY, header.sizeX, header.sizeY);
}

// 90 bytes.
void TransferSettings(auto& stream, auto& settings) {
  As<int16_t>(stream, settings.number, settings.speed);
  TransferWindow<int16_t>(stream, settings);
  As<int16_t>(stream, settings.accuracy);
  EachAs<uint32_t>(stream, settings.storedWords);
  As<float>(stream, settings.acceptance, settings.certainty);
  As<int16_t>(stream, settings.firstLevel, settings.lastLevel, settings.levelStep, settings.pruneMode);
  As<int16_t>(stream, settings.marginX, settings.marginY, settings.scoreSignMode, settings.spareWord);
  As<float>(stream, settings.intermediateMinScore);
  As<int32_t>(stream, settings.peakAllowance);
  As<int16_t>(stream, settings.computedFirstLevel, settings.computedLastLevel, settings.analysisThreshold);
  stream.Reserved(6);
}

// 12 bytes.
void TransferExtraParameters(auto& stream, auto& header) {
  As<float>(stream, header.setting47, header.setting48);
  As<uint32_t>(stream, header.numberMode);
}

// 302 bytes, or 364 in the long form, whose wide fields replace the narrow ones before them.
void TransferHeader(auto& stream, auto& header, RecordCode code) {
  As<uint16_t>(stream, header.handle, header.modelKind);
  TransferPlaceAndSize<int16_t>(stream, header);
  As<uint16_t>(stream, header.preprocessed, header.headerTag);
  As<float>(stream, header.referenceX, header.referenceY);
  TransferSettings(stream, header.preprocessedSettings);
  TransferSettings(stream, header.settings);
  As<int16_t>(stream, header.spareIndex);
  TransferExtraParameters(stream, header);
  stream.Reserved(44);
  As<uint16_t>(stream, header.useCount);
  if (code == RecordCode::kLongForm) {
    TransferPlaceAndSize<int64_t>(stream, header);
    TransferWindow<int64_t>(stream, header.preprocessedSettings);
    TransferWindow<int64_t>(stream, header.settings);
    stream.Reserved(4);
  } else {
    stream.Reserved(38);
  }
}

// 10 bytes, or 22 in the long form.
void TransferLevelDescriptor(auto& stream, auto& level, RecordCode code) {
  if (code == RecordCode::kLongForm) {
    As<int64_t>(stream, level.width, level.height);
  } else {
    As<int16_t>(stream, level.width, level.height);
  }
  As<uint16_t>(stream, level.bitsPerPixel, level.reductionKind);
  stream.Reserved(2);
}

// 40 bytes, or 50 in the long form.
void TransferLevelParams(auto& stream, auto& params, RecordCode code) {
  EachAs<int16_t>(stream, params.leadingWords);
  As<int16_t>(stream, params.stepX, params.stepY, params.referenceX, params.referenceY);
  As<uint8_t>(stream, params.subPixel, params.localRefinement, params.pruned, params.finerLastLevel);
  As<float>(stream, params.acceptance, params.certainty, params.minScoreKept);
  if (code == RecordCode::kLongForm) {
    As<int32_t>(stream, params.peakAllowance);
    As<int64_t>(stream, params.referenceX, params.referenceY);
    stream.Reserved(2);
  } else {
    As<int64_t>(stream, params.peakAllowance);
    stream.Reserved(4);
  }
}

// All of the body that comes before the pixels.
void TransferLevelTable(auto& stream, auto& record, RecordCode code) {
  uint16_t pyramidWord = 2;  // means nothing to a reader
  As<uint16_t>(stream, record.levelCount, pyramidWord);
  for (auto& slot : record.slots) TransferLevelDescriptor(stream, slot, code);
  for (auto& slot : record.slots) TransferLevelParams(stream, slot.params, code);
}

}  // namespace kov::pat
