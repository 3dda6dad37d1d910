/*
 * Puts a StoredModel into a stream in the order the reader expects: prefix, code and version,
 * header, level table, pixels, don't-care bits. The short or long form is chosen once, from the
 * header, and handed to the blocks after it, because their field widths depend on it. Nothing here
 * tests for room, so a block must be as large as a counting run says.
 */
#include "api/stream/model_writer.h"

#include <utility>

#include "api/stream/model_layout.h"
#include "api/stream/overscan_section.h"

namespace kov::pat {
namespace {

bool FitIn16Bits(auto... values) { return (std::in_range<int16_t>(values) && ...); }

bool WindowFitsIn16Bits(const SearchSettings& settings) {
  return FitIn16Bits(settings.regionOffsetX, settings.regionOffsetY, settings.regionSizeX, settings.regionSizeY);
}

void WriteFiller(ByteWriter& out, int64_t words) {
  for (int64_t word = 0; word < words; ++word) As<int32_t>(out, kFillerWord);
}

void WritePrefix(ByteWriter& out, const StoredModel& model) {
  // Overscan data rules out angle values. With neither, the stream begins at the record code.
  if (model.overscan) {
    As<uint32_t>(out, kOverscanPrefixCode);
    WriteFiller(out, kOverscanPrefixFillerWords);
    SaveOverscanModel(out, *model.overscan);
  } else if (model.angleValues) {
    As<uint32_t>(out, kAnglePrefixCode);
    EachAs<double>(out, *model.angleValues);
    WriteFiller(out, kAnglePrefixFillerWords);
  }
}

void WriteModelBody(ByteWriter& out, const StoredRecord& record, RecordCode code) {
  TransferLevelTable(out, record, code);
  for (const StoredLevel& level : record.Levels()) out.WriteBytes(level.pixels);
  // The pixels of all levels come before the first marker, so this needs a loop of its own.
  for (const StoredLevel& level : record.Levels()) {
    out.Field<uint16_t>(level.dontCareBits.empty() ? DontCareMarker::kNone : DontCareMarker::kBitsFollow);
    out.WriteBytes(level.dontCareBits);
  }
}

void WriteModelRecord(ByteWriter& out, const StoredRecord& record) {
  const RecordCode code = FitsShortFormat(record.header) ? RecordCode::kShortForm : RecordCode::kLongForm;
  As<uint32_t>(out, code);
  As<uint16_t>(out, kRecordVersion);
  // In the long form a width of 40000 goes into its narrow field as -25536, and the wide field
  // that comes later puts it right on reading.
  TransferHeader(out, record.header, code);
  WriteModelBody(out, record, code);
}

}  // namespace

bool FitsShortFormat(const StoredHeader& header) {
  return FitIn16Bits(header.sourceOffsetX, header.sourceOffsetY, header.sizeX, header.sizeY) &&
         WindowFitsIn16Bits(header.preprocessedSettings) && WindowFitsIn16Bits(header.settings);
}

void WriteStoredModel(ByteWriter& out, const StoredModel& model) {
  WritePrefix(out, model);
  WriteModelRecord(out, model.record);
}

}  // namespace kov::pat
