#include "platform/os/registry_handle.h"

#include "host/api/utf8.h"
#include "platform/os/store_folders.h"

namespace kov::pat {
namespace {

// In the order of Hive.
constexpr std::string_view kHiveFileNames[] = {
    "classes_root.conf",   "current_user.conf", "local_machine.conf",    "users.conf",
    "current_config.conf", "dyn_data.conf",     "performance_data.conf",
};

HiveFile FileOf(Hive hive, KeyLifetime lifetime) {
  const std::string_view name = kHiveFileNames[static_cast<size_t>(hive)];
  const StoreScope scope = hive == Hive::kCurrentUser ? StoreScope::kUser : StoreScope::kMachine;
  return {lifetime == KeyLifetime::kVolatile ? RuntimeFolder(scope) / name : ConfigurationFile(scope, name), lifetime};
}

bool HoldsKey(HiveFile& file, const KeyPath& key) {
  const HiveText* text = file.Read();
  return text != nullptr && text->HasKey(key);
}

bool HasSubKeys(const HiveText& text, const KeyPath& key) {
  RegistryHandle::NameList names;
  text.CollectSubKeys(key, names);
  return !names.empty();
}

}  // namespace

RegistryHandle::RegistryHandle(Hive hive, KeyPath path, uint32_t access)
    : path_(std::move(path)),
      access_(access),
      persistent_(FileOf(hive, KeyLifetime::kPersistent)),
      volatile_(FileOf(hive, KeyLifetime::kVolatile)) {}

std::optional<RegistryHandle> RegistryHandle::Open(Hive hive, std::wstring_view path, uint32_t access) {
  const std::optional<KeyPath> key = KeyPath::Parse(path);
  if (!key) return std::nullopt;
  RegistryHandle handle(hive, *key, access);
  return handle.Exists() ? std::optional(std::move(handle)) : std::nullopt;
}

std::optional<RegistryHandle> RegistryHandle::Create(Hive hive, std::wstring_view path, KeyLifetime lifetime,
                                                     uint32_t access) {
  const bool created = RegistryHandle(hive, KeyPath(), access).CreateSubKey(path, lifetime);
  return created ? Open(hive, path, access) : std::nullopt;
}

std::optional<StoredValue> RegistryHandle::QueryValue(std::wstring_view name) const {
  const HiveText* text = Locate(path_).text;
  const StoredValue* value = text != nullptr ? text->FindValue(path_, name) : nullptr;
  return value != nullptr ? std::optional(*value) : std::nullopt;
}

std::optional<RegistryHandle::NameList> RegistryHandle::ValueNames() const {
  const HiveText* text = Locate(path_).text;
  if (text == nullptr) return std::nullopt;
  NameList names;
  text->CollectValueNames(path_, names);
  return names;
}

std::optional<RegistryHandle::NameList> RegistryHandle::SubKeyNames() const {
  if (!Exists()) return std::nullopt;
  NameList names;
  for (HiveFile* file : {&persistent_, &volatile_}) {
    const HiveText* text = file->Read();
    if (text == nullptr) return std::nullopt;
    text->CollectSubKeys(path_, names);
  }
  return names;
}

bool RegistryHandle::SetValue(std::wstring_view name, const StoredValue& value) const {
  if (DecodeUtf8(EncodeUtf8(name)) != name) return false;
  return EditValues([&](HiveText& text) {
    text.SetValue(path_, name, value);
    return true;
  });
}

bool RegistryHandle::DeleteValue(std::wstring_view name) const {
  return EditValues([&](HiveText& text) { return text.RemoveValue(path_, name); });
}

bool RegistryHandle::CreateSubKey(std::wstring_view relativePath, KeyLifetime lifetime) const {
  const std::optional<KeyPath> key = path_.Descend(relativePath);
  return key && Exists() && (HomeOf(*key) != nullptr || CreateKey(*key, lifetime));
}

bool RegistryHandle::DeleteSubKey(std::wstring_view relativePath) const {
  const std::optional<KeyPath> key = path_.Descend(relativePath);
  if (!key || *key == path_ || HomeOf(*key) == nullptr) return false;
  // The volatile file goes second, so that nothing is removed from it unless the key can go as a whole.
  const HiveText* volatileText = volatile_.Read();
  return volatileText != nullptr && !HasSubKeys(*volatileText, *key) && RemoveKeyFrom(persistent_, *key) &&
         RemoveKeyFrom(volatile_, *key);
}

// The volatile file also names the persistent ancestors of its keys, so the persistent file is asked first.
RegistryHandle::Home RegistryHandle::Locate(const KeyPath& key) const {
  for (HiveFile* file : {&persistent_, &volatile_}) {
    const HiveText* text = file->Read();
    if (text == nullptr) break;
    if (text->HasKey(key)) return {file, text};
  }
  return {};
}

bool RegistryHandle::IsBelowVolatileKey(const KeyPath& key) const {
  for (KeyPath ancestor = key.Parent(); ancestor.Depth() > 0; ancestor = ancestor.Parent()) {
    if (const HiveFile* home = HomeOf(ancestor)) return home == &volatile_;
  }
  return false;
}

bool RegistryHandle::CreateKey(const KeyPath& key, KeyLifetime lifetime) const {
  if (lifetime == KeyLifetime::kPersistent && IsBelowVolatileKey(key)) return false;
  return (lifetime == KeyLifetime::kVolatile ? volatile_ : persistent_).Update([&](HiveText& text) {
    text.AddKey(key);
    return true;
  });
}

bool RegistryHandle::EditValues(const std::function<bool(HiveText&)>& edit) const {
  HiveFile* home = (access_ & kKeySetValue) != 0 ? HomeOf(path_) : nullptr;
  // Another writer may have deleted the key while this one waited for the lock.
  return home != nullptr && home->Update([&](HiveText& text) { return text.HasKey(path_) && edit(text); });
}

bool RegistryHandle::RemoveKeyFrom(HiveFile& file, const KeyPath& key) const {
  if (!HoldsKey(file, key)) return true;
  const KeyPath parent = key.Parent();
  const bool parentLivesHere = HomeOf(parent) == &file;
  return file.Update([&](HiveText& text) {
    if (HasSubKeys(text, key)) return false;
    text.RemoveKey(key);
    if (parentLivesHere) text.AddKey(parent);
    return true;
  });
}

}  // namespace kov::pat
