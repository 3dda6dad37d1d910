// How an export runs: directly between two notices, or as a call record that the host checks and hands to its twin.
// Outermost calls are recorded. Calls nested in another, or made on a worker, are direct.
#pragma once

#include <cstddef>

#include "host/api/errors.h"
#include "host/api/floating_point.h"
#include "host/api/objects.h"

namespace kov {

// ---- Direct calls ----

enum class CallItem : int64_t {
  kAllowsUnrecordedCalls = 34,  // an export that has no record may run even as the outermost call
  kRunsDirectly = 256,          // the export that is starting on this thread needs no record
};

KOV_API bool HostInquire(CallItem item);

enum class CallNotice : int64_t { kBeginDirectCall = 6, kEndDirectCall = 7 };

KOV_API void HostControl(CallNotice notice);

// As the outermost call, it clears the thread's error.
inline void BeginDirectCall() { HostControl(CallNotice::kBeginDirectCall); }

// Sends the two notices around its scope, and computes in the default floating-point modes, so that a result does
// not depend on the modes of the calling thread or on which thread computes it.
class DirectCallScope {
 public:
  DirectCallScope() { BeginDirectCall(); }
  ~DirectCallScope() { HostControl(CallNotice::kEndDirectCall); }
  DirectCallScope(const DirectCallScope&) = delete;
  DirectCallScope& operator=(const DirectCallScope&) = delete;

 private:
  DefaultFloatingPointModes modes_;
};

// ---- Call state ----

struct CallState {
  ErrorReport error;
};

// Save and restore the thread's call state around inner exports or a dialog. The nesting depth does not change.
KOV_API void HostInquire(CallState& saved);
KOV_API void HostControl(CallState&& saved);

// Starts `saved` afresh and saves the call state into it.
inline void HostStateSave(CallState& saved) {
  saved = {};
  HostInquire(saved);
}

// Whatever is reported or cleared within its scope, the thread's error is afterwards what it was before.
class CallStateScope {
 public:
  CallStateScope() { HostStateSave(saved_); }
  ~CallStateScope() { HostControl(std::move(saved_)); }
  CallStateScope(const CallStateScope&) = delete;
  CallStateScope& operator=(const CallStateScope&) = delete;

 private:
  CallState saved_;
};

// ---- Call records ----

struct CallRecord;

// Reads the parameters back and runs the operation. It alone writes the return slot.
using UnpackFunction = int64_t (*)(CallRecord* record);
using CallHook = bool (*)(int64_t query, int64_t* answer);

inline constexpr int kMaxCallParams = 10;

struct CallDescription {
  const wchar_t* name = L"";  // must outlive the record
  uint32_t countWord = 0;     // the number of parameters, plus 0x10000 with a return slot
  UnpackFunction twin = nullptr;
  uint32_t opcode = 0;
  uint32_t flags = 0;
};

// Lent from the caller's stack, so that recording allocates nothing. Needs no initialising.
struct CallRecordArea {
  alignas(8) std::byte bytes[1736];
};

// The host acts on one bit only: with 0x800 an id may be 0.
enum class Direction : uint32_t {
  kIn = 0x200,
  kImageIn = 0x210,
  kOut = 0x400,
  kImageOut = 0x410,
  kReturnedNumber = 0x500,
  kInOut = 0x600,
  kDrawnInto = 0x610,
  kOptionalIn = 0xA00,
  kGraphicsContextIn = 0x1200,
  kIdOut = 0x4400,
  kReturnedId = 0x4500,
  kSearchedImage = 0x8210,
  kOptionalSearchedImage = 0x8A10,
};

struct ParamDescriptor {
  ObjectType type = ObjectType::kNone;
  Direction direction = Direction::kIn;
};

// Never fails. The record lives in the area until HostFreeCallRecord; several may be open at once.
KOV_API CallRecord* HostAllocCallRecord(const CallDescription& description, CallRecordArea& area);
KOV_API void HostFreeCallRecord(CallRecord* record);
KOV_API const CallDescription& HostCallDescription(const CallRecord* record);

// Registers the module's hook on the record.
KOV_API void HostControl(CallRecord* record, CallHook hook);

enum class RecordItem : int64_t {
  kResultArraySize = 173,       // written by the twin: how many elements it will store
  kWantsResultArraySize = 193,  // read: 1 if the host needs to be told so even without an array. It never does.
};

KOV_API int64_t HostInquire(const CallRecord* record, RecordItem item);
KOV_API void HostControl(CallRecord* record, RecordItem item, int64_t value);

// Runs the twin on this thread, as one call. First checks every Id and IdArray parameter against its type, whether or
// not argument checking is on; a wrong one (or a null IdArray with a positive count) is reported and the twin is
// skipped. K_DEFAULT passes as a system or graphics context. Ids behind an IdPointer are not checked.
KOV_API void HostCallExecute(CallRecord* record);

// The check that HostCallExecute makes of one id, for a call that runs directly. False after a report.
KOV_API bool HostCheckId(KovId id, ParamDescriptor descriptor);

// Whether the twin should validate its arguments.
KOV_API bool HostCallCheckArgs(const CallRecord* record);

// The number of parameters that were actually added.
KOV_API int64_t HostCallParamCount(const CallRecord* record);

// Parameters are numbered from 1 to kMaxCallParams. Values are kept verbatim in 64 bits, those of HostCallAddInt32 too.
// Pointers may be null and pass through; nothing is copied.
enum class ParamKind : uint8_t {
  kAbsent,
  kId,
  kInt32,
  kInt64,
  kDouble,
  kIdPointer,
  kIdArray,
  kInt64Pointer,
  kString,
  kMemory,
  kDoubleArray,
  kInt32Array,
  kInt64Array,
  kArrayType1,
  kArrayType2,
  kArrayType4,
  kArrayType9,
};

struct CallParam {
  ParamKind kind = ParamKind::kAbsent;
  ParamDescriptor descriptor;
  int64_t integer = 0;
  double real = 0;
  const void* pointer = nullptr;
  int64_t count = 0;
};

KOV_API void HostCallAdd(CallRecord* record, int index, const CallParam& param);

// A parameter that was not added reads as zeros.
KOV_API const CallParam& HostCallGet(const CallRecord* record, int index);

inline void HostCallAddId(CallRecord* record, int index, KovId id, ParamDescriptor descriptor) {
  HostCallAdd(record, index, {.kind = ParamKind::kId, .descriptor = descriptor, .integer = id});
}
inline void HostCallAddInt32(CallRecord* record, int index, int64_t value) {
  HostCallAdd(record, index, {.kind = ParamKind::kInt32, .integer = value});
}
inline void HostCallAddInt64(CallRecord* record, int index, int64_t value) {
  HostCallAdd(record, index, {.kind = ParamKind::kInt64, .integer = value});
}
inline void HostCallAddDouble(CallRecord* record, int index, double value) {
  HostCallAdd(record, index, {.kind = ParamKind::kDouble, .real = value});
}
inline void HostCallAddIdPointer(CallRecord* record, int index, KovId* ids, int64_t count, ParamDescriptor descriptor) {
  HostCallAdd(record, index, {.kind = ParamKind::kIdPointer, .descriptor = descriptor, .pointer = ids, .count = count});
}
inline void HostCallAddIdArray(CallRecord* record, int index, const KovId* ids, int64_t count,
                               ParamDescriptor descriptor) {
  HostCallAdd(record, index, {.kind = ParamKind::kIdArray, .descriptor = descriptor, .pointer = ids, .count = count});
}

// The adds that take a pointer to anything but ids differ only in the kind that they record.
template <ParamKind Kind>
void HostCallAddPointerOfKind(CallRecord* record, int index, const void* pointer, int64_t count, Direction direction) {
  HostCallAdd(record, index,
              {.kind = Kind, .descriptor = {.direction = direction}, .pointer = pointer, .count = count});
}
inline constexpr auto HostCallAddInt64Pointer = HostCallAddPointerOfKind<ParamKind::kInt64Pointer>;
inline constexpr auto HostCallAddString = HostCallAddPointerOfKind<ParamKind::kString>;
inline constexpr auto HostCallAddMemory = HostCallAddPointerOfKind<ParamKind::kMemory>;
inline constexpr auto HostCallAddDoubleArray = HostCallAddPointerOfKind<ParamKind::kDoubleArray>;
inline constexpr auto HostCallAddInt32Array = HostCallAddPointerOfKind<ParamKind::kInt32Array>;
inline constexpr auto HostCallAddInt64Array = HostCallAddPointerOfKind<ParamKind::kInt64Array>;
inline constexpr auto HostCallAddArrayType1 = HostCallAddPointerOfKind<ParamKind::kArrayType1>;
inline constexpr auto HostCallAddArrayType2 = HostCallAddPointerOfKind<ParamKind::kArrayType2>;
inline constexpr auto HostCallAddArrayType4 = HostCallAddPointerOfKind<ParamKind::kArrayType4>;
inline constexpr auto HostCallAddArrayType9 = HostCallAddPointerOfKind<ParamKind::kArrayType9>;

inline KovId HostCallGetId(const CallRecord* record, int index) { return HostCallGet(record, index).integer; }
inline int64_t HostCallGetInt32(const CallRecord* record, int index) { return HostCallGet(record, index).integer; }
inline int64_t HostCallGetInt64(const CallRecord* record, int index) { return HostCallGet(record, index).integer; }
inline double HostCallGetDouble(const CallRecord* record, int index) { return HostCallGet(record, index).real; }

// Reads any pointer parameter, whatever it was added as.
template <typename T>
T* HostCallGetPointerTo(const CallRecord* record, int index) {
  return static_cast<T*>(const_cast<void*>(HostCallGet(record, index).pointer));
}
inline constexpr auto HostCallGetPointer = HostCallGetPointerTo<KovId>;
inline constexpr auto HostCallGetIdArray = HostCallGetPointerTo<const KovId>;
inline constexpr auto HostCallGetUserArray = HostCallGetPointerTo<void>;
inline constexpr auto HostCallGetInt64Pointer = HostCallGetPointerTo<int64_t>;
inline constexpr auto HostCallGetString = HostCallGetPointerTo<const wchar_t>;
inline constexpr auto HostCallGetMemory = HostCallGetPointerTo<void>;

}  // namespace kov
