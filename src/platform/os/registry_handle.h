// The registry store: trees of keys with typed values, kept in text files (docs/configuration.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/hive_file.h"

namespace kov::pat {

enum class Hive { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kCurrentConfig, kDynData, kPerformanceData };

// Access rights of a handle. Only the right to change values is ever tested; the rest is up to the file system.
constexpr uint32_t kKeySetValue = 0x2;
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyAllAccess = 0xF003F;

// An open key. It holds no resource and no lock: every call sees the files as they are at that moment, and a change is
// on disk when the call returns, except where this thread has a HiveReadScope or a HiveWriteBatch. All calls fail once
// the key has been deleted, or if its file cannot be read. One handle is for one thread at a time; any number of
// handles, in any process, may work on the same key.
class RegistryHandle {
 public:
  using NameList = std::vector<std::wstring>;

  // `path` is a KeyPath in text form. Opening creates nothing.
  static std::optional<RegistryHandle> Open(Hive hive, std::wstring_view path, uint32_t access);

  // Opens the key, after creating whatever is missing of `path` with the given lifetime. A volatile key cannot have
  // persistent sub-keys.
  static std::optional<RegistryHandle> Create(Hive hive, std::wstring_view path, KeyLifetime lifetime, uint32_t access);

  bool Exists() const { return HomeOf(path_) != nullptr; }
  std::optional<StoredValue> QueryValue(std::wstring_view name) const;
  std::optional<NameList> ValueNames() const;
  std::optional<NameList> SubKeyNames() const;

  // These two need kKeySetValue. A value's name is any Unicode text, also the empty one.
  bool SetValue(std::wstring_view name, const StoredValue& value) const;
  bool DeleteValue(std::wstring_view name) const;

  bool CreateSubKey(std::wstring_view relativePath, KeyLifetime lifetime) const;
  // Deletes a key with its values, provided that it has no sub-keys.
  bool DeleteSubKey(std::wstring_view relativePath) const;

 private:
  // The file that holds a key's values, with the content in which the key was found.
  struct Home {
    HiveFile* file = nullptr;
    const HiveText* text = nullptr;
  };

  RegistryHandle(Hive hive, KeyPath path, uint32_t access);

  Home Locate(const KeyPath& key) const;
  HiveFile* HomeOf(const KeyPath& key) const { return Locate(key).file; }
  bool IsBelowVolatileKey(const KeyPath& key) const;
  bool CreateKey(const KeyPath& key, KeyLifetime lifetime) const;
  bool EditValues(const std::function<bool(HiveText&)>& edit) const;
  bool RemoveKeyFrom(HiveFile& file, const KeyPath& key) const;

  KeyPath path_;
  uint32_t access_;
  mutable HiveFile persistent_;
  mutable HiveFile volatile_;
};

}  // namespace kov::pat
