// KpatSave, KpatRestore and KpatStream.

#include "api/dispatch_table.h"
#include "api/frame/invoke.h"
#include "api/stream/file_name.h"
#include "api/stream/model_stream.h"
#include "api/stream/stream_arguments.h"

namespace kov::pat {
namespace {

template <Direction Way>
struct FileNameParam : PointerParam<const wchar_t> {
  // Records the text itself with its terminating zero counted in the length. Way tells whether the
  // named file is written or read.
  static void Add(CallRecord* record, int index, const wchar_t* name) {
    HostCallAddString(record, index, name, RecordedLength(name), Way);
  }
};

// Ties the save's operation data and parameter list to the function that does the work. Invoke and
// Unpack both take it as their template argument, so a direct call and one from a record share the
// same Run.
struct SaveModelCore {
  static constexpr Operation kOperation{L"KpatSave", 0x40088C12, KpatSaveUnpack};
  using Params = ParamList<FileNameParam<Direction::kOut>, ModelIn>;
  static constexpr OptionalMember kOptional = OptionalMember::kNone;

  static void Run(const wchar_t* fileName, KovId model) { WriteModelFile(fileName, model); }
};

struct RestoreModelCore {
  static constexpr Operation kOperation{L"KpatRestore", 0x40098C11, KpatRestoreUnpack};
  using Params = ParamList<SystemIn, FileNameParam<Direction::kIn>, NewModelOut>;
  static constexpr OptionalMember kOptional = OptionalMember::kReturns;
  using Returns = ReturnedModel;

  static KovId Run(KovId system, const wchar_t* fileName, KovId* model) {
    // The id is read into a local variable, so ReadModelFile does not depend on the caller's
    // pointer. It starts as K_NULL, which stands for no model.
    KovId restored = K_NULL;
    ReadModelFile(fileName, ReadInto::kNewModel, system, restored);
    return AlsoStore(model, restored);
  }
};

int64_t ReadFromTarget(const StreamArguments& call) {
  const bool isNew = call.operation == K_STREAM_RESTORE;
  // Neither CheckStreamParams nor CheckStreamPointers looks at the system, so a restore tests it
  // here and returns 0 before it reads anything.
  if (isNew && !SystemIn::IsLive(call.system)) return 0;
  const ReadInto destination = isNew ? ReadInto::kNewModel : ReadInto::kExistingModel;
  if (call.NamesFile()) return ReadModelFile(call.FileNameText(), destination, call.system, *call.model);
  // KpatStream has no argument for the length of a block to read, so the reader is told that the
  // size is unknown. A kind that is neither file nor memory gets a size of 0.
  ByteReader in(call.target, call.kind == K_STREAM_MEMORY ? ByteReader::kUnknownSize : 0);
  return ReadModel(in, destination, call.system, *call.model);
}

int64_t WriteToTarget(const StreamArguments& call) {
  if (call.NamesFile()) return WriteModelFile(call.FileNameText(), *call.model);
  // A kind that is neither file nor memory writes nothing and gives 0.
  return call.kind == K_STREAM_MEMORY ? WriteModel(call.target, *call.model) : 0;
}

int64_t StreamCore(const StreamArguments& call) {
  if (call.Reads()) return ReadFromTarget(call);
  if (call.operation == K_STREAM_SAVE) return WriteToTarget(call);
  // The inquiry runs the same WriteModel as a save to memory, but without a block, so both sizes
  // come from one piece of code. An unknown operation gives 0.
  return call.operation == K_INQUIRE_SIZE_BYTE ? WriteModel(nullptr, *call.model) : 0;
}

// A parameter of KpatStream whose entry in the record depends on the operation.
template <typename Kind, void (*AddFor)(CallRecord*, int, const StreamArguments&)>
struct StreamParam {
  using Value = typename Kind::Value;
  // Reading the argument is left to Kind; only the entry in the record is replaced.
  static constexpr auto Get = Kind::Get;
  static void AddGiven(CallRecord* record, int index, void* target, KovId system, int64_t operation, int64_t kind,
                       double version, int64_t control, KovId* model, int64_t* size) {
    // The braces fill StreamArguments by position, here and in Check, CheckSafety and Run.
    // Operation, kind and control share one type, so a changed member order would still compile
    // and mix them up.
    AddFor(record, index, {target, system, operation, kind, version, control, model, size});
  }
};

struct Stream {
  static constexpr Operation kOperation{L"KpatStream", 0x40088C22, KpatStreamUnpack};
  using Params = ParamList<StreamParam<PointerParam<void>, AddStreamTargetParameter>,
                           StreamParam<SystemIn, AddStreamSystemParameter>, Int32, Int32, Double, Int32,
                           StreamParam<PointerParam<KovId>, AddStreamModelParameter>, NumberOut>;
  static constexpr OptionalMember kOptional =
      OptionalMember::kCheck | OptionalMember::kCheckSafety | OptionalMember::kAdjust;

  static void Adjust(CallDescription& description, void*, KovId, int64_t operation, int64_t kind, double, int64_t,
                     KovId*, int64_t*) {
    constexpr uint32_t kRestoreOpcode = 0x40098C22;
    constexpr uint32_t kMemoryStreamFlags = 8;
    // Only a restore changes the opcode. A replace also reads, but it keeps the one in kOperation,
    // as do the save and the inquiry.
    if (operation == K_STREAM_RESTORE) description.opcode = kRestoreOpcode;
    // The flags depend on the kind alone and so apply to all operations on memory.
    if (kind == K_STREAM_MEMORY) description.flags = kMemoryStreamFlags;
  }
  static Refusal Check(void* target, KovId system, int64_t operation, int64_t kind, double version, int64_t control,
                       KovId* model, int64_t* size) {
    return CheckStreamParams({target, system, operation, kind, version, control, model, size});
  }
  static Refusal CheckSafety(void* target, KovId system, int64_t operation, int64_t kind, double version,
                             int64_t control, KovId* model, int64_t* size) {
    return CheckStreamPointers({target, system, operation, kind, version, control, model, size});
  }
  static void Run(void* target, KovId system, int64_t operation, int64_t kind, double version, int64_t control,
                  KovId* model, int64_t* size) {
    // The number of bytes from StreamCore goes to the caller's size for reads and saves as well as
    // for the inquiry.
    AlsoStore(size, StreamCore({target, system, operation, kind, version, control, model, size}));
  }
};

// The name is only read.
void* AsTarget(const FileName& name) { return const_cast<wchar_t*>(name.Text()); }

}  // namespace

// A new export in this group has to be added here, next to its core and its Unpack function.
Operations StreamOperations() { return {SaveModelCore::kOperation, RestoreModelCore::kOperation, Stream::kOperation}; }

}  // namespace kov::pat

using namespace kov::pat;

// The temporary FileName lives until the end of the full expression, so its text stays valid for
// the whole inner call.
void KpatSaveA(const char* fileName, KovId model) { KpatSaveW(FileName::FromNarrow(fileName).Text(), model); }
void KpatSaveW(const wchar_t* fileName, KovId model) {
  Invoke<SaveModelCore>(FileName::GivenOrAsked(fileName, K_STREAM_SAVE).Text(), model);
}
int64_t KpatSaveUnpack(KpatCallRecord* record) { return Unpack<SaveModelCore>(record); }

KovId KpatRestoreA(KovId system, const char* fileName, KovId* model) {
  return KpatRestoreW(system, FileName::FromNarrow(fileName).Text(), model);
}
KovId KpatRestoreW(KovId system, const wchar_t* fileName, KovId* model) {
  // Run stores the id as well. Storing the result of Invoke again makes the variable agree with
  // the returned id even when Run was not reached.
  return AlsoStore(model,
                   Invoke<RestoreModelCore>(system, FileName::GivenOrAsked(fileName, K_STREAM_RESTORE).Text(), model));
}
int64_t KpatRestoreUnpack(KpatCallRecord* record) { return Unpack<RestoreModelCore>(record); }

void KpatStreamA(void* target, KovId system, int64_t operation, int64_t kind, double version, int64_t control,
                 KovId* model, int64_t* size) {
  // Only a file's target is text. A block of memory must go through unchanged, and so must the
  // target of an unknown kind, which the checks deal with later.
  if (kind != K_STREAM_FILE) return KpatStreamW(target, system, operation, kind, version, control, model, size);
  // Kept in a local variable because the target passed on points into it.
  const FileName name = FileName::FromNarrow(static_cast<const char*>(target));
  KpatStreamW(AsTarget(name), system, operation, kind, version, control, model, size);
}
void KpatStreamW(void* target, KovId system, int64_t operation, int64_t kind, double version, int64_t control,
                 KovId* model, int64_t* size) {
  const bool isFile = kind == K_STREAM_FILE;
  // The name must outlive Invoke, which sees only a bare pointer to its text. For other kinds the
  // object stays empty and the caller's target is used.
  const FileName name = isFile ? FileName::GivenOrAsked(static_cast<const wchar_t*>(target), operation) : FileName();
  Invoke<Stream>(isFile ? AsTarget(name) : target, system, operation, kind, version, control, model, size);
}
int64_t KpatStreamUnpack(KpatCallRecord* record) { return Unpack<Stream>(record); }
