/*
 * Moves models between living objects, memory blocks and files by way of a StoredModel. Saving
 * takes one snapshot and writes it with the same code whether the bytes are counted, put in a
 * block or put in a file. Reading completes a new object before an existing model's id is touched,
 * so a failure leaves that model as it was.
 */
#include "api/stream/model_stream.h"

#include <utility>
#include <vector>

#include "api/stream/model_conversion.h"
#include "api/stream/model_reader.h"
#include "api/stream/model_writer.h"
#include "config/folders/native_path.h"
#include "engine/objects/error_reports.h"
#include "platform/os/files.h"

namespace kov::pat {
namespace {

constexpr wchar_t kCannotOpenText[] = L"Cannot open file.";
constexpr wchar_t kWriteFailedText[] = L"Error writing model to disk.";

int64_t WriteToBlock(void* block, const StoredModel& stored) {
  ByteWriter out(block);
  WriteStoredModel(out, stored);
  return out.Offset();
}

// A file to read a model from, after any save in place of it. Writing replaces a file whole instead.
RegularFile OpenStream(const wchar_t* fileName) { return OpenRegularFile(NativePath(fileName), ReadTurn::kShared); }
void CloseStream(RegularFile& file) { file.Close(); }

// Gives each object the other's id. With 7 on the old model and 9 on the restored one, 7 ends on
// the restored object and 9 on the old one, which goes when the holder of 9 does.
void ExchangeObjects(KovId first, KovId second) {
  PatObject& wasFirst = PatObjectOf(first);
  PatObject& wasSecond = PatObjectOf(second);
  std::swap(wasFirst.id, wasSecond.id);
  HostRebindId(first, &wasSecond);
  HostRebindId(second, &wasFirst);
  HostControl(first, ObjectItem::kAnnounceType, static_cast<int64_t>(ObjectType::kModel));
}

}  // namespace

int64_t WriteModel(void* block, KovId model) { return WriteToBlock(block, ToStoredModel(PatObjectOf(model))); }

int64_t WriteModelFile(const wchar_t* fileName, KovId model) {
  const StoredModel stored = ToStoredModel(PatObjectOf(model));
  // The first pass only counts, to size the buffer that the second fills. Both must use the same
  // snapshot, or the second could run past the end.
  std::vector<uint8_t> bytes(WriteToBlock(nullptr, stored));
  WriteToBlock(bytes.data(), stored);

  const FileStatus status = ReplaceFile(NativePath(fileName), bytes);
  if (status == FileStatus::kOk) return std::ssize(bytes);
  HostReportError(ErrorCode::kFileAccess, status == FileStatus::kTransferFailed ? kWriteFailedText : kCannotOpenText);
  return 0;
}

int64_t ReadModel(ByteReader& in, ReadInto destination, KovId system, KovId& model) {
  const bool isNew = destination == ReadInto::kNewModel;
  if (isNew) model = K_NULL;
  const std::optional<StoredModel> stored = ReadStoredModel(in);
  if (!stored) {
    ReportEngineError(Status::kBadModelFile);
    return 0;
  }
  // Even a model that replaces another is completed under an id of its own, which then takes the old one away.
  PatObjectHolder restored = ToModelObject(isNew ? system : PatObjectOf(model).system, *stored);
  if (!restored) return 0;
  if (isNew) {
    model = restored.Detach();
  } else {
    ExchangeObjects(model, restored.Id());
  }
  // This is the reader's position, so it equals the model's length for a reader that began at
  // offset 0.
  return in.Offset();
}

int64_t ReadModelFile(const wchar_t* fileName, ReadInto destination, KovId system, KovId& model) {
  RegularFile file = OpenStream(fileName);
  if (file.status != FileStatus::kOk) {
    // ReadModel, which would clear the id, is not reached on this path.
    if (destination == ReadInto::kNewModel) model = K_NULL;
    HostReportError(ErrorCode::kFileAccess, kCannotOpenText);
    return 0;
  }
  ByteReader in(file);
  const int64_t read = ReadModel(in, destination, system, model);
  CloseStream(file);
  return read;
}

}  // namespace kov::pat
