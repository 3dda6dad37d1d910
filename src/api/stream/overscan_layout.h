// The fixed blocks of the overscan section, described as in model_layout.h.
#pragma once

#include <cstdint>

#include "api/stream/byte_stream.h"
#include "engine/overscan/overscan_record.h"

namespace kov::pat {

// The sum of what TransferOverscanRecord moves, with 240 bytes of angle settings and twice 72 of
// sub-model settings. A field added to one of those blocks changes it.
inline constexpr int64_t kOverscanRecordBytes = 584;

void TransferSize(auto& stream, auto& size) { As<int32_t>(stream, size.width, size.height); }

void TransferRectangle(auto& stream, auto& area) { As<int32_t>(stream, area.x, area.y, area.width, area.height); }

// 240 bytes.
void TransferOverscanAngleSettings(auto& stream, auto& angles) {
  As<uint8_t>(stream, angles.angleSearch, angles.fromBuffer);
  // The reserved runs bring the next double to a multiple of 8 from the start of the block: two
  // flags and 6 bytes make 8.
  stream.Reserved(6);
  As<double>(stream, angles.maxRotation);
  As<int32_t>(stream, angles.coarse.count);
  stream.Reserved(4);
  As<double>(stream, angles.coarse.first, angles.coarse.step, angles.coarse.last);
  As<uint8_t>(stream, angles.fullTurn);
  // One flag, 3 bytes and the 4-byte count fill 8 bytes, so no gap is needed after the count.
  stream.Reserved(3);
  As<int32_t>(stream, angles.fine.count);
  As<double>(stream, angles.fine.first, angles.fine.step, angles.fine.last, angles.fineCentre);
  As<double>(stream, angles.angle, angles.deltaNeg, angles.deltaPos, angles.angleStep, angles.angleAccuracy);
  // The other fields take 176 of the 240 bytes, which leaves 64 here, or eight doubles.
  EachAs<double>(stream, angles.reservedAngles);
  As<int32_t>(stream, angles.interpolationMode);
  stream.Reserved(4);
  As<double>(stream, angles.aspectRatio);
  As<int32_t>(stream, angles.spareCount);
  stream.Reserved(4);
  As<double>(stream, angles.spareA, angles.spareB);
  As<uint8_t>(stream, angles.narrowRange);
  stream.Reserved(7);
}

// 72 bytes.
void TransferSubModelSettings(auto& stream, auto& settings) {
  As<int32_t>(stream, settings.accuracy, settings.speed, settings.number);
  As<int32_t>(stream, settings.firstLevel, settings.lastLevel, settings.levelStep, settings.pruneMode);
  // Seven 4-byte numbers make 28 bytes, and 4 more let the doubles start at 32.
  stream.Reserved(4);
  As<double>(stream, settings.acceptance, settings.certainty, settings.subAcceptance);
  As<double>(stream, settings.marginX, settings.marginY);
}

void TransferRotationBuffer(auto& stream, auto& size) {
  TransferSize(stream, size);
  // A reader derives the centre from the size.
  int64_t centreX = (size.width - 1) / 2;
  // The division drops the half: a side of 101 has its centre at 50, and one of 100 at 49. On
  // reading, the stored centres land in these two locals and go no further.
  int64_t centreY = (size.height - 1) / 2;
  As<int64_t>(stream, centreX, centreY);
}

// kOverscanRecordBytes.
void TransferOverscanRecord(auto& stream, auto& record) {
  // A variable and not the constant itself, because a reader's Field needs something to store
  // into.
  int64_t sectionSize = kOverscanRecordBytes;  // a reader does not check it
  As<int32_t>(stream, sectionSize);
  TransferSize(stream, record.modelSize);
  stream.Reserved(4);
  As<double>(stream, record.reservedA, record.reservedB);
  TransferRectangle(stream, record.source);
  TransferOverscanAngleSettings(stream, record.requestedSettings);
  TransferSize(stream, record.enlargedSize);
  // The two drift arrays together take 64 of the record's bytes.
  EachAs<double>(stream, record.drift.x);
  EachAs<double>(stream, record.drift.y);
  As<int32_t>(stream, record.reservedC, record.number);
  TransferRectangle(stream, record.region);
  As<double>(stream, record.referenceOffset.x, record.referenceOffset.y);
  TransferRotationBuffer(stream, record.rotationBufferSize);
  As<uint8_t>(stream, record.driftCalibrated);
  stream.Reserved(3);
  As<int32_t>(stream, record.firstLevel, record.lastLevel);
  // Brings the offset from 436 to 440, so that the doubles inside the two sub-model blocks lie on
  // multiples of 8.
  stream.Reserved(4);
  TransferSubModelSettings(stream, record.fineSettings);
  TransferSubModelSettings(stream, record.coarseSettings);
}

// The overscan record of a model file, by the one description above. A reader takes the rotation centre from the
// rotation buffer's size.
inline void WriteRecord(ByteWriter& out, const OverscanRecord& record) { TransferOverscanRecord(out, record); }
// A short read shows only in the reader's HasFailed, and the fields it did not reach become zero.
inline void ReadRecord(ByteReader& in, OverscanRecord& record) { TransferOverscanRecord(in, record); }

}  // namespace kov::pat
