/*
 * Builds a checked StoredModel in one forward pass: an optional prefix with overscan or angle
 * data, then the record's code, header, level table and pixels. The lengths come from the stream
 * itself, so the level sizes are checked before they are used to read pixels. A failed read gives
 * zeros and is sticky, which lets the steps run on and test HasFailed at the end of a block. Older
 * records are upgraded only once they are complete.
 */
#include "api/stream/model_reader.h"

#include <algorithm>

#include "api/stream/model_layout.h"
#include "api/stream/older_records.h"
#include "api/stream/overscan_section.h"
#include "api/stream/validation.h"

namespace kov::pat {
namespace {

void SkipFiller(ByteReader& in, int64_t words) { in.Reserved(words * sizeof kFillerWord); }

// Consumes the next word only if it is the one expected.
bool Accept(ByteReader& in, uint32_t expected) {
  const int64_t start = in.Offset();
  if (in.Read<uint32_t>() == expected) return true;
  // Puts the word back for the next test. A failed read stays failed, and ReadPrefix finds that at
  // its end.
  in.SeekStream(start);
  return false;
}

StoredAngleValues ReadAngleValues(ByteReader& in) {
  // K_ANGLE_ACCURACY_SCORE and K_ANGLE_STEP_FRACTION, as they are for a file that is older than they.
  std::array<double, 2> lastValues = {K_OFF, 0.5};
  StoredAngleValues values{};
  const std::span<double> firstValues = std::span(values).first(values.size() - lastValues.size());
  EachAs<double>(in, firstValues);
  // In an older file these 16 bytes are filler, and the defaults above stay. Either way 70 words
  // of filler are left to skip.
  ReadDoubleArray(in, lastValues);
  std::copy_backward(lastValues.begin(), lastValues.end(), values.end());
  return values;
}

bool ReadPrefix(ByteReader& in, StoredModel& model) {
  if (!Accept(in, K_MODEL_CLASSIC)) Accept(in, K_MODEL_OVERSCAN);
  if (Accept(in, kOverscanPrefixCode)) {
    SkipFiller(in, kOverscanPrefixFillerWords);
    model.overscan = RestoreOverscanModel(in);
    return model.overscan.has_value();
  }
  if (Accept(in, kAnglePrefixCode)) {
    model.angleValues = ReadAngleValues(in);
    SkipFiller(in, kAnglePrefixFillerWords);
  }
  return !in.HasFailed();
}

// Looks for the pattern that may stand before a header. A byte that breaks a partial match does not begin the next.
bool Resynchronise(ByteReader& in) {
  constexpr int kMaxRounds = 1000;
  constexpr std::array<uint8_t, 6> kPattern = {1, 1, 1, 1, 1, 0};
  const auto comesNext = [&](uint8_t byte) { return in.Read<uint8_t>() == byte; };
  // A round takes one to six bytes and ends at the first mismatch, so the search gives up within
  // 6000 bytes.
  for (int round = 0; round < kMaxRounds && !in.HasFailed(); ++round) {
    if (std::all_of(kPattern.begin(), kPattern.end(), comesNext)) return true;
  }
  return false;
}

void ReadPixels(ByteReader& in, StoredRecord& record) {
  for (StoredLevel& level : record.Levels()) level.pixels = in.ReadBytes(level.width * level.height);
}

void ReadDontCareBits(ByteReader& in, StoredRecord& record) {
  for (StoredLevel& level : record.Levels()) {
    if (in.Read<DontCareMarker>() != DontCareMarker::kNone) level.dontCareBits = in.ReadBytes(level.DontCareBytes());
  }
}

bool ReadModelBody(ByteReader& in, StoredRecord& record, RecordCode code) {
  TransferLevelTable(in, record, code);
  if (!AreLevelSizesSound(record)) return false;
  ReadPixels(in, record);
  // Older records mark don't-care pixels inside the pixel bytes, so no markers follow there.
  if (!IsOlderRecord(code)) ReadDontCareBits(in, record);
  return !in.HasFailed();
}

bool ReadModelRecord(ByteReader& in, StoredRecord& record) {
  const auto code = in.Read<RecordCode>();
  const auto version = in.Read<uint16_t>();
  // After a resynchronisation the code stays as it was read. An unknown one then counts as older,
  // so the header and the levels are read in their narrow forms.
  if ((!IsKnownRecord(code) || version != kRecordVersion) && !Resynchronise(in)) return false;
  TransferHeader(in, record.header, code);
  if (!ReadModelBody(in, record, code)) return false;
  if (IsOlderRecord(code)) UpgradeOlderRecord(record, code);
  NormaliseRecord(record);
  return true;
}

}  // namespace

std::optional<StoredModel> ReadStoredModel(ByteReader& in) {
  StoredModel model;
  if (!ReadPrefix(in, model) || !ReadModelRecord(in, model.record) || !AreSettingsSound(model)) return std::nullopt;
  if (model.angleValues) NormaliseAngleValues(*model.angleValues);
  return model;
}

}  // namespace kov::pat
