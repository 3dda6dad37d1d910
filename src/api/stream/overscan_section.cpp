/*
 * Turns an overscan model's record and pixels into bytes and back. For a stream, ToStoredOverscan
 * copies the pixels out of the host buffer, SaveOverscanModel writes the leading settings, the
 * record and the pixels, and RestoreOverscanModel reads them in that same order. SaveToMemory
 * starts from the same copy but lays it out as a snapshot in whole words.
 */
#include "api/stream/overscan_section.h"

#include "api/stream/overscan_layout.h"
#include "api/stream/validation.h"
#include "engine/angle/angle_settings.h"

namespace kov::pat {
namespace {

constexpr int64_t kSnapshotBlockBytes = 728;
constexpr int64_t kSnapshotWordBytes = 8;

int64_t PixelCount(const OverscanRecord& record) { return record.enlargedSize.width * record.enlargedSize.height; }

// Values that are missing or out of range leave the record's defaults.
void ReadLeadingSettings(ByteReader& in, OverscanRecord& record) {
  if (std::array<double, 2> step{}; ReadDoubleArray(in, step)) {
    const auto [percentage, factor] = step;
    if (percentage >= 0 && percentage <= kFullScorePercent) record.stepPercentage = percentage;
    if (factor >= 0 && factor <= 1) record.stepFactor = factor;
  }
  // A number mode other than K_EVERY is read past, and the record keeps its default.
  if (std::array<int32_t, 1> mode{}; ReadInt32Array(in, mode) && mode[0] == K_EVERY) record.numberMode = K_EVERY;
}

}  // namespace

StoredOverscan ToStoredOverscan(const OverscanModel& model) {
  StoredOverscan stored{model.Record(), std::vector<uint8_t>(PixelCount(model.Record()))};
  HostBufGet(model.ModelBuffer(), stored.pixels.data(), stored.pixels.size());
  return stored;
}

void SaveOverscanModel(ByteWriter& out, const StoredOverscan& overscan) {
  const OverscanRecord& record = overscan.record;
  As<double>(out, record.stepPercentage, record.stepFactor);
  As<int32_t>(out, record.numberMode);
  WriteRecord(out, record);
  out.WriteBytes(overscan.pixels);
}

std::optional<StoredOverscan> RestoreOverscanModel(ByteReader& in) {
  StoredOverscan overscan;
  ReadLeadingSettings(in, overscan.record);
  ReadRecord(in, overscan.record);
  // This has to come before the pixels are read: PixelCount multiplies sizes that come from the
  // stream, and only a sound record keeps the product from overflowing.
  if (!IsOverscanRecordSound(overscan.record)) return std::nullopt;
  double& angle = overscan.record.requestedSettings.angle;
  angle = TidyAngleSetting(K_ANGLE_START, angle);
  overscan.pixels = in.ReadBytes(PixelCount(overscan.record));
  if (in.HasFailed()) return std::nullopt;
  return overscan;
}

int64_t MemorySizeWords(const OverscanModel& model) {
  if (model.ModelBuffer() == K_NULL) return 0;
  // For 10 x 10 pixels, 728 + 100 = 828 bytes round up to 832, which makes 104 words.
  return RoundUp(kSnapshotBlockBytes + PixelCount(model.Record()), kSnapshotWordBytes) / kSnapshotWordBytes;
}

SnapshotStatus SaveToMemory(const OverscanModel& model, void* destination, int64_t* words) {
  if (destination == nullptr) return SnapshotStatus::kNoDestination;
  if (words != nullptr) *words = MemorySizeWords(model);
  if (model.ModelBuffer() == K_NULL) return SnapshotStatus::kNoPixels;

  const StoredOverscan stored = ToStoredOverscan(model);
  ByteWriter out(destination);
  As<int64_t>(out, kSnapshotBlockBytes);
  WriteRecord(out, stored.record);
  // Fills up the fixed block, so that the pixels begin at byte 728, the offset that the first word
  // holds.
  out.Reserved(kSnapshotBlockBytes - out.Offset());
  out.WriteBytes(stored.pixels);
  out.Reserved(MemorySizeWords(model) * kSnapshotWordBytes - out.Offset());
  return SnapshotStatus::kOk;
}

}  // namespace kov::pat
