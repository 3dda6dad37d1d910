// The process-wide table behind engine handles.
//
// Any thread may call these functions. The table's lock does not guard the records: a handle must not be freed while
// another thread works on its record. FreeEngineRecord (search/result_record.h) releases a record with its slot.
#pragma once

#include <cstdint>

namespace kov::pat {

struct ModelRecord;
struct ResultRecord;

// The index of a slot.
using EngineHandle = int64_t;
inline constexpr EngineHandle kNoEngineHandle = 0;

enum class RecordKind : int64_t { kFree = 0, kModel = 1, kResult = 2, kOverscanModel = 0x10001 };

// Reserves a slot: the highest free one, or else a new one. It counts as a handle once a record is stored in it.
EngineHandle RegisterRecord(RecordKind kind);
void StoreModelRecord(EngineHandle handle, ModelRecord* record);
void StoreResultRecord(EngineHandle handle, ResultRecord* record);
// Frees the slot, not its record.
void ReleaseRegistrySlot(EngineHandle handle);

// Null unless the handle names a live record of that kind.
ModelRecord* ModelRecordOf(EngineHandle handle);
ResultRecord* ResultRecordOf(EngineHandle handle);

inline bool IsModelHandle(EngineHandle handle) { return ModelRecordOf(handle) != nullptr; }
inline bool IsResultHandle(EngineHandle handle) { return ResultRecordOf(handle) != nullptr; }

}  // namespace kov::pat
