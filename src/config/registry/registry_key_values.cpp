// RegistryKey: reading and writing values.
#include <algorithm>
#include <cstdio>

#include "config/registry/registry_key.h"
#include "foundation/text/narrow_string.h"

namespace kov::pat {
namespace {

struct TypePair {
  RegistryValueType type;
  StoredType stored;
};

// The types that can be read and written.
constexpr TypePair kTypes[] = {
    {RegistryValueType::kDword, StoredType::kDword},
    {RegistryValueType::kString, StoredType::kString},
    {RegistryValueType::kBinary, StoredType::kBinary},
    {RegistryValueType::kQword, StoredType::kQword},
    {RegistryValueType::kExpandString, StoredType::kExpandString},
};

RegistryValueType ReadableTypeOf(StoredType stored) {
  for (const TypePair& pair : kTypes) {
    if (pair.stored == stored) return pair.type;
  }
  return RegistryValueType::kUnknown;
}

// With the numbers that the trace line shows.
enum class QueryOutcome : unsigned { kSuccess = 0, kNotFound = 2, kMoreData = 234 };

void TraceQuery(WideView name, StoredType type, QueryOutcome outcome) {
  std::printf("Read value: %s, type is %u, retval %u\n", NarrowString(name).Data(), static_cast<unsigned>(type),
              static_cast<unsigned>(outcome));
}

bool CopyIfItFits(std::span<const uint8_t> data, void* destination, int64_t room) {
  if (std::ssize(data) > (destination != nullptr ? room : 0)) return false;
  std::copy(data.begin(), data.end(), static_cast<uint8_t*>(destination));
  return true;
}

}  // namespace

bool RegistryKey::ReadValue(WideView name, RegistryValueType expected) {
  std::optional<StoredValue> value = key_ ? key_->QueryValue(name) : std::nullopt;
  if (!value) return false;
  valueData_ = std::move(value->data);
  return expected != RegistryValueType::kUnknown && ReadableTypeOf(value->type) == expected;
}

// The sign of Stored decides how a dword is widened.
template <typename Stored, typename Number>
bool RegistryKey::ReadNumber(WideView name, Number& out) {
  constexpr auto kType = sizeof(Stored) == sizeof(uint32_t) ? RegistryValueType::kDword : RegistryValueType::kQword;
  if (!ReadValue(name, kType) || valueData_.size() != sizeof(Stored)) return false;
  out = static_cast<Stored>(DecodeNumber(valueData_));
  return true;
}

bool RegistryKey::ReadDword(WideView name, uint32_t& out) { return ReadNumber<uint32_t>(name, out); }
bool RegistryKey::ReadDword(WideView name, int32_t& out) { return ReadNumber<int32_t>(name, out); }
bool RegistryKey::ReadDword(WideView name, uint64_t& out) { return ReadNumber<uint32_t>(name, out); }
bool RegistryKey::ReadDword(WideView name, int64_t& out) { return ReadNumber<int32_t>(name, out); }
bool RegistryKey::ReadQword(WideView name, uint64_t& out) { return ReadNumber<uint64_t>(name, out); }
bool RegistryKey::ReadQword(WideView name, int64_t& out) { return ReadNumber<int64_t>(name, out); }

bool RegistryKey::ReadString(WideView name, WideString& out) {
  if (!ReadValue(name, RegistryValueType::kString) && !ReadValue(name, RegistryValueType::kExpandString)) return false;
  out.Assign(DecodeText(valueData_));
  return true;
}

bool RegistryKey::ReadBinary(WideView name, void* destination, int64_t& size) {
  if (!key_) return false;
  const bool copied = ReadValue(name, RegistryValueType::kBinary) && CopyIfItFits(valueData_, destination, size);
  size = std::ssize(valueData_);
  return copied;
}

bool RegistryKey::MayWriteValues() const {
  return rootKey_ == Hive::kCurrentUser || (rtxMode_ && rootKey_ == Hive::kLocalMachine) || IsWriteAnyRootEnabled();
}

bool RegistryKey::WriteValue(WideView name, RegistryValueType type, std::span<const uint8_t> data) {
  const auto write = [&](const RegistryHandle& handle) { return SetValueOf(handle, name, type, data); };
  if (!MayWriteValues() || !WhileWritable(write)) return false;
  RecordValueCreator(name);
  return true;
}

bool RegistryKey::WriteDword(WideView name, uint64_t value) {
  return WriteValue(name, RegistryValueType::kDword, EncodeNumber(value, sizeof(uint32_t)));
}

bool RegistryKey::WriteQword(WideView name, uint64_t value) {
  return WriteValue(name, RegistryValueType::kQword, EncodeNumber(value, sizeof(uint64_t)));
}

bool RegistryKey::WriteString(WideView name, WideView text) {
  return WriteValue(name, RegistryValueType::kString, EncodeText(text));
}

bool RegistryKey::WriteExpandString(WideView name, WideView text) {
  return WriteValue(name, RegistryValueType::kExpandString, EncodeText(text));
}

bool RegistryKey::WriteBinary(WideView name, std::span<const uint8_t> data) {
  return WriteValue(name, RegistryValueType::kBinary, data);
}

bool RegistryKey::DeleteValue(WideView name) {
  return WhileWritable([&](const RegistryHandle& handle) { return DeleteValueOf(handle, name); });
}

bool RegistryKey::ValueExistsIn(const RegistryHandle& handle, WideView name) {
  return handle.QueryValue(name).has_value();
}

bool RegistryKey::QueryValueTypeOf(const RegistryHandle& handle, WideView name, RegistryValueType& type) {
  const std::optional<StoredValue> value = handle.QueryValue(name);
  if (!value) return false;
  type = value->type == StoredType::kMultiString ? RegistryValueType::kMultiString : ReadableTypeOf(value->type);
  return type != RegistryValueType::kUnknown;
}

bool RegistryKey::QueryValueOf(const RegistryHandle& handle, WideView name, RegistryValueType& type, void* data,
                               int64_t& size, bool& moreData) {
  const std::optional<StoredValue> value = handle.QueryValue(name);
  QueryOutcome outcome = QueryOutcome::kNotFound;
  if (value) {
    outcome = CopyIfItFits(value->data, data, size) ? QueryOutcome::kSuccess : QueryOutcome::kMoreData;
    size = std::ssize(value->data);
  }
  const StoredType stored = value ? value->type : StoredType::kNone;
  if (type == RegistryValueType::kBinary) TraceQuery(name, stored, outcome);
  moreData = outcome == QueryOutcome::kMoreData;
  if (outcome != QueryOutcome::kSuccess) return false;
  type = ReadableTypeOf(stored);
  return type != RegistryValueType::kUnknown;
}

bool RegistryKey::SetValueOf(const RegistryHandle& handle, WideView name, RegistryValueType type,
                             std::span<const uint8_t> data) {
  for (const TypePair& pair : kTypes) {
    if (pair.type == type) return NoteChange(handle.SetValue(name, {pair.stored, {data.begin(), data.end()}}));
  }
  return false;
}

}  // namespace kov::pat
