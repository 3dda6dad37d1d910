/*
 * Checks the arguments of KpatStream and describes them for a call record. CheckStreamParams
 * applies the full set of rules, while CheckStreamPointers keeps to the pointers and the model.
 * The Add functions choose the kind, size and direction of an entry by operation and stream type.
 * For a save to memory the size is not among the inputs, so it is found by an inner KpatStreamW
 * inquiry.
 */
#include "api/stream/stream_arguments.h"

#include <cwchar>

#include "api/frame/params.h"
#include "engine/objects/pat_object.h"
#include "kernels/views.h"

namespace kov::pat {
namespace {

constexpr double kOldestVersion = 8.0;
constexpr double kOldestVersionForLargeModels = 9.1;
constexpr double kNewestVersion = 10.1;

constexpr wchar_t kNoBlockText[] = L"Invalid memory pointer.";

Refusal CheckTarget(const StreamArguments& call) {
  if (call.operation == K_INQUIRE_SIZE_BYTE) {
    return Require(call.target == nullptr, L"Memory or filename must be K_NULL when operation is K_INQUIRE_SIZE_BYTE.");
  }
  return Require(call.target != nullptr, call.kind == K_STREAM_MEMORY ? kNoBlockText : L"Invalid filename.");
}

Refusal CheckModel(const StreamArguments& call) {
  if (call.model == nullptr) return Refusal::InvalidParameter(L"Invalid model pointer.");
  // Replace, save and inquiry need a live model. A restore writes the id, so whatever the variable
  // held before does not matter.
  return Require(!call.NeedsExistingModel() || IsModel(*call.model), L"Invalid ModelId.");
}

bool SavesLargeModel(const StreamArguments& call) {
  // The entries of a FirstRefusal list are all evaluated before one is picked, so this runs even
  // when CheckModel refuses the call. It must test the model itself before it dereferences the
  // pointer.
  if (call.operation != K_STREAM_SAVE || CheckModel(call)) return false;
  const ModelRecord& record = PatObjectOf(*call.model).Model();
  return record.sizeX * record.sizeY > kMaxPixelsFor32BitSums;
}

Refusal CheckVersion(const StreamArguments& call) {
  if (call.version == K_DEFAULT) return {};
  // With a large model, a save as version 9.0 is refused and one as 9.1 is accepted; a smaller
  // model may use both.
  return FirstRefusal({
      Require(!call.Reads(), L"Version must be set to K_DEFAULT for load or restore operation."),
      Require(call.version >= kOldestVersion && call.version <= kNewestVersion, L"Invalid stream version."),
      Require(call.version >= kOldestVersionForLargeModels || !SavesLargeModel(call),
              L"Invalid stream version for this large model."),
  });
}

Direction ModelDirection(int64_t operation) {
  if (operation == K_STREAM_RESTORE) return Direction::kIdOut;
  return operation == K_STREAM_REPLACE ? Direction::kOut : Direction::kIn;
}

}  // namespace

Refusal CheckStreamParams(const StreamArguments& call) {
  // Reads and NeedsExistingModel together cover restore, replace, save and inquiry, so another
  // operation fails here.
  return FirstRefusal({
      Require(call.Reads() || call.NeedsExistingModel(), L"Invalid operation"),
      Require(call.kind == K_STREAM_FILE || call.kind == K_STREAM_MEMORY, L"Invalid stream type."),
      Require(call.control == K_DEFAULT, L"Invalid control flag."),
      CheckTarget(call),
      CheckModel(call),
      CheckVersion(call),
  });
}

Refusal CheckStreamPointers(const StreamArguments& call) {
  // Only reading from memory insists on a block. A save with a null target passes, since
  // WriteModel also takes null when it serves an inquiry.
  const bool readsMemory = call.Reads() && call.kind == K_STREAM_MEMORY;
  return FirstRefusal({Require(!readsMemory || call.target != nullptr, kNoBlockText), CheckModel(call)});
}

int64_t RecordedLength(const wchar_t* text) {
  // The name "abc" gives 4, in characters rather than bytes.
  return text != nullptr ? static_cast<int64_t>(std::wcslen(text)) + 1 : 0;
}

int64_t StreamSizeArgument(const StreamArguments& call) {
  if (call.NamesFile()) return RecordedLength(call.FileNameText());
  if (call.operation != K_STREAM_SAVE || call.kind != K_STREAM_MEMORY) return 0;
  // As an inner call, so that the application hears of a bad argument only once.
  const CallStateScope keepsCallState;
  const DirectCallScope innerCall;
  int64_t size = 0;
  // The inquiry has a null target, as CheckTarget demands. It is not a save, so StreamSizeArgument
  // returns 0 for it and the nesting ends after one inner call.
  KpatStreamW(nullptr, K_NULL, K_INQUIRE_SIZE_BYTE, K_STREAM_MEMORY, call.version, call.control, call.model, &size);
  return size;
}

void AddStreamTargetParameter(CallRecord* record, int index, const StreamArguments& call) {
  const auto add = call.NamesFile() ? HostCallAddString : HostCallAddMemory;
  // Only a save fills the target; for the reads and the inquiry it is recorded as input.
  add(record, index, call.target, StreamSizeArgument(call),
      call.operation == K_STREAM_SAVE ? Direction::kOut : Direction::kIn);
}

void AddStreamSystemParameter(CallRecord* record, int index, const StreamArguments& call) {
  if (call.operation == K_STREAM_RESTORE) return SystemIn::Add(record, index, call.system);
  // The other operations do not use the system, so K_NULL is recorded whatever the caller passed.
  HostCallAddId(record, index, K_NULL, {ObjectType::kSystem, Direction::kOptionalIn});
}

void AddStreamModelParameter(CallRecord* record, int index, const StreamArguments& call) {
  HostCallAddIdPointer(record, index, call.model, 1, {ObjectType::kModel, ModelDirection(call.operation)});
}

}  // namespace kov::pat
