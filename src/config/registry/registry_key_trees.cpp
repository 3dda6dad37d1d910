// RegistryKey: listing, creating, deleting and copying keys.
#include "config/registry/registry_key.h"

namespace kov::pat {
namespace {

constexpr size_t kMaxListedNameLength = 1023;

using Listing = std::optional<RegistryHandle::NameList>;

bool AppendNames(const Listing& listing, WideStringList& names) {
  if (!listing) return false;
  bool complete = true;
  for (const std::wstring& name : *listing) {
    if (name.size() > kMaxListedNameLength) {
      complete = false;
    } else {
      names.Append(WideString(name));
    }
  }
  return complete;
}

bool CountNames(const Listing& listing, uint32_t& count) {
  if (listing) count = static_cast<uint32_t>(listing->size());
  return listing.has_value();
}

bool LeadsDownOnly(WideView relativePath) { return KeyPath::Parse(relativePath).has_value(); }

// A key, in a form that does not depend on how its full path was spelt.
struct ResolvedKey {
  Hive hive;
  KeyPath path;

  static std::optional<ResolvedKey> From(WideView fullPath, bool rtxMode) {
    const std::optional<RegistryLocation> location = ResolveFullPath(fullPath, rtxMode);
    if (!location) return std::nullopt;
    const std::optional<KeyPath> path = KeyPath::Parse(location->path);
    return path ? std::optional(ResolvedKey{location->hive, *path}) : std::nullopt;
  }

  bool IsAtOrBelow(const ResolvedKey& other) const { return hive == other.hive && path.IsAtOrBelow(other.path); }
  bool operator==(const ResolvedKey&) const = default;
};

}  // namespace

struct RegistryKey::CopyExclusions {
  WideString destination;
  WideString tree;

  // Keys below the destination are not excluded as such: a tree may be copied up into one of its ancestors.
  bool Cover(const RegistryKey& key) const {
    const bool rtxMode = RegistryKey().AlternateRoot();  // as for the object that opens the destination
    const std::optional<ResolvedKey> source = ResolvedKey::From(key.GetFullPath(), rtxMode);
    const std::optional<ResolvedKey> excluded = ResolvedKey::From(tree, rtxMode);
    return source &&
           (source == ResolvedKey::From(destination, rtxMode) || (excluded && source->IsAtOrBelow(*excluded)));
  }
};

bool RegistryKey::SubKeyExists(WideView name) const {
  return key_ && OpenTemporary(FullPathOf(name), IfMissing::kFail)->IsOpen();
}

uint32_t RegistryKey::GetSubKeyCount() const {
  uint32_t count = 0;
  return key_ && SubKeyCountOf(*key_, count) ? count : 0;
}

uint32_t RegistryKey::GetValueCount() const {
  uint32_t count = 0;
  return key_ && ValueCountOf(*key_, count) ? count : 0;
}

bool RegistryKey::SubKeyCountOf(const RegistryHandle& handle, uint32_t& count) {
  return CountNames(handle.SubKeyNames(), count);
}

bool RegistryKey::ValueCountOf(const RegistryHandle& handle, uint32_t& count) {
  return CountNames(handle.ValueNames(), count);
}

bool RegistryKey::EnumSubKeys(WideStringList& names) const {
  names.Clear();
  return key_ && EnumSubKeys(*key_, names);
}

bool RegistryKey::EnumValues(WideStringList& names) const {
  names.Clear();
  return key_ && EnumValues(*key_, names);
}

bool RegistryKey::EnumSubKeys(const RegistryHandle& handle, WideStringList& names) {
  return AppendNames(handle.SubKeyNames(), names);
}

bool RegistryKey::EnumValues(const RegistryHandle& handle, WideStringList& names) {
  return AppendNames(handle.ValueNames(), names);
}

bool RegistryKey::Create(WideView name) {
  return WhileWritable(
      [&](const RegistryHandle& handle) { return NoteChange(handle.CreateSubKey(name, LifetimeOfNewKeys())); });
}

bool RegistryKey::DeleteTree(WideView name) {
  const WideString start = path_;
  if (!LeadsDownOnly(name) || !OpenRelative(name)) return false;
  const bool emptied = DeleteContents();
  return ReturnTo(start) && emptied;
}

bool RegistryKey::DeleteContents() {
  WideStringList names;
  if (!EnumValues(names)) return false;
  for (const WideString& name : names) {
    if (!DeleteValue(name)) return false;
  }
  if (!EnumSubKeys(names)) return false;
  for (const WideString& name : names) {
    if (!DeleteTree(name) || !key_ || !DeleteSubKeyOf(*key_, name)) return false;
  }
  return true;
}

bool RegistryKey::DeleteKey(WideView path) {
  const std::optional<KeyPath> key = KeyPath::Parse(path);
  if (!key_ || !key) return false;
  if (key->Depth() > 1) {
    return OpenTemporary(FullPathOf(key->Parent().Text()), IfMissing::kFail)->DeleteKey(key->NameAt(key->Depth() - 1));
  }
  const std::wstring name = key->Text();
  return DeleteTree(name) && WhileWritable([&](const RegistryHandle& parent) { return DeleteSubKeyOf(parent, name); });
}

bool RegistryKey::CopyValuesTo(WideView destination) {
  if (!key_) return false;
  // Some paths that mention "volatile" can be opened but not created.
  std::unique_ptr<RegistryKey> target = OpenTemporary(destination, IfMissing::kFail);
  if (!target->IsOpen()) target = OpenTemporary(destination, IfMissing::kCreate);
  WideStringList names;
  if (!target->IsOpen() || !EnumValues(names)) return false;

  bool complete = true;
  for (const WideString& name : names) complete &= CopyValue(name, *target);
  return complete;
}

bool RegistryKey::CopyValue(const WideString& name, RegistryKey& destination) {
  RegistryValueType type = RegistryValueType::kUnknown;
  if (!key_ || !QueryValueTypeOf(*key_, name, type)) return ValueExists(name);
  uint64_t number = 0;
  WideString text;
  switch (type) {
    case RegistryValueType::kDword:
      return ReadDword(name, number) && destination.WriteDword(name, number);
    case RegistryValueType::kQword:
      return ReadQword(name, number) && destination.WriteQword(name, number);
    case RegistryValueType::kString:
    case RegistryValueType::kExpandString:
      return ReadString(name, text) && destination.WriteString(name, text);
    case RegistryValueType::kBinary:
      return ReadValue(name, type) && destination.WriteBinary(name, ValueData());
    default:
      return true;
  }
}

bool RegistryKey::CopyTree(WideView destination, WideView excluded) {
  const CopyExclusions exclusions{WideString(destination), WideString(excluded)};
  return key_ && CopyTreeExcept(exclusions.destination, exclusions);
}

bool RegistryKey::CopyTreeExcept(const WideString& destination, const CopyExclusions& exclusions) {
  if (exclusions.Cover(*this)) return true;
  bool complete = CopyValuesTo(destination);
  WideStringList names;
  if (!EnumSubKeys(names)) return false;
  for (const WideString& name : names) {
    // An object of its own walks each branch, so that one that cannot be entered does not end the copy.
    const std::unique_ptr<RegistryKey> branch = OpenTemporary(FullPathOf(name), IfMissing::kFail);
    complete &= branch->CopyTreeExcept(destination + L"\\" + name, exclusions);
  }
  return complete;
}

}  // namespace kov::pat
