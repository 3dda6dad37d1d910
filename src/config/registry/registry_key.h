#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "config/registry/registry_roots.h"
#include "foundation/text/wide_string.h"
#include "platform/os/named_mutex.h"
#include "platform/os/registry_handle.h"

namespace kov::pat {

enum class RegistryValueType {
  kUnknown = 0,
  kDword = 1,
  kString = 2,
  kBinary = 3,
  kQword = 4,
  kExpandString = 5,
  kMultiString = 6,  // reported by QueryValueTypeOf; no read or write takes it
};

enum class IfMissing { kFail, kCreate };
enum class KeyAccess { kRead, kWrite };
// Whether closing, or a failure to open, forgets the root and the path as well, or keeps them for another opening.
enum class KeyState { kReset, kKeep };

enum class VolatilePathClass {
  kRefused = -1,
  kOrdinary = 0,
  kInArea = 1,
  kOutsideAreas = 2,  // mentions "volatile", and is opened as an ordinary path
};

// Stands on one registry key at a time. Every failure is a false result or a count of 0; whatever needs an open key
// fails without one. An object is for one thread at a time.
//
// The key "volatile" directly below a root is that root's volatile area, which is gone after a reboot. The object that
// creates an area leaves a marker in it that tells who did so, and why.
class RegistryKey {
 public:
  RegistryKey();
  RegistryKey(WideView fullPath, IfMissing ifMissing);
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Switches for the whole process. RTX mode moves every root into a branch of its own in the machine's hive; an object
  // takes the default when it is made.
  static void SetDefaultRtxMode(bool on);
  static void EnableWriteAnyRoot();
  static void DisableWriteAnyRoot();
  static bool IsWriteAnyRootEnabled();

  // Opening. These close the previous key first, and leave the object reset if they fail.

  bool SetRoot(RegistryRootId root, WideView relativePath, IfMissing ifMissing);
  bool OpenLocalMachineRuntime(WideView relativePath, IfMissing ifMissing);
  bool OpenCurrentUserRuntime(WideView relativePath, IfMissing ifMissing);
  // The first component is the symbolic name of a root or the name of a hive.
  bool ParsePath(WideView fullPath, IfMissing ifMissing);

  // Moves down, or first up by leading ".." components, or from the hive's root after a leading backslash.
  // After a failure no key is open.
  bool OpenRelative(WideView expression);
  // After a failure to reopen for writing the key stays open for reading, if it can.
  bool Reopen(KeyAccess access);
  // Opens the root and path that the object stands on. With kReset it fails at once if a key is open already.
  bool Open(IfMissing ifMissing, KeyAccess access, KeyState state);

  // False if no key was open.
  bool Close(KeyState state);
  bool Close() { return Close(KeyState::kReset); }
  bool Clear();
  void Reset();
  // Back to the state of a new object.
  void Init();

  // Changes are on disk as soon as they are made, so flushing only confirms that the key is still there.
  bool Flush();
  bool FlushHandle() const { return key_ && FlushKeyHandle(*key_); }

  bool IsOpen() const { return key_.has_value(); }
  // Whether the object has changed the registry since the last Flush.
  bool IsDirty() const { return dirty_; }
  bool AlternateRoot() const { return rtxMode_; }
  // Rights that are added to those of every key that the object opens.
  void SetAccessFlags(uint32_t flags) { accessFlags_ = flags; }

  // The path below the hive, the hive's name, and both as ParsePath takes them.
  const WideString& GetPath() const { return path_; }
  WideString GetRootName() const { return RootNameOf(L""); }
  WideString GetFullPath() const { return RootNameOf(path_); }
  WideString RootNameOf(WideView tail) const;

  // Reading. No value is converted from another type, and `out` is written only on success.

  bool ValueExists(WideView name) const { return key_ && ValueExistsIn(*key_, name); }
  uint32_t GetValueCount() const;
  // Leaves the bytes in ValueData, also those of a value of another type.
  bool ReadValue(WideView name, RegistryValueType expected);
  std::span<const uint8_t> ValueData() const { return valueData_; }

  bool ReadDword(WideView name, uint32_t& out);
  bool ReadDword(WideView name, int32_t& out);
  bool ReadDword(WideView name, uint64_t& out);
  bool ReadDword(WideView name, int64_t& out);  // sign-extended
  bool ReadQword(WideView name, uint64_t& out);
  bool ReadQword(WideView name, int64_t& out);
  // Takes an expandable string too, and does not expand it.
  bool ReadString(WideView name, WideString& out);
  // `size` is the room on entry and the size of ValueData on return, also when that did not fit. For a missing value
  // it is therefore the size of the one read before.
  bool ReadBinary(WideView name, void* destination, int64_t& size);

  // Writing. Values can be written only in the user's hive, in the machine's hive in RTX mode, or after
  // EnableWriteAnyRoot. Creating and deleting are not subject to that rule.

  bool WriteValue(WideView name, RegistryValueType type, std::span<const uint8_t> data);
  // Both take integers of either sign; WriteDword stores the low 32 bits.
  bool WriteDword(WideView name, uint64_t value);
  bool WriteQword(WideView name, uint64_t value);
  bool WriteString(WideView name, WideView text);
  bool WriteExpandString(WideView name, WideView text);
  bool WriteBinary(WideView name, std::span<const uint8_t> data);
  bool DeleteValue(WideView name);

  // Trees. A name to create or delete leads down only: ".." and a leading backslash are refused.

  bool SubKeyExists(WideView name) const;
  uint32_t GetSubKeyCount() const;
  bool EnumSubKeys(WideStringList& names) const;
  bool EnumValues(WideStringList& names) const;
  bool Create(WideView name);
  // DeleteTree empties the sub-key, DeleteKey removes it as well. Both stop at the first failure. A sub-key that cannot
  // be entered leaves the object without an open key, as OpenRelative does.
  bool DeleteTree(WideView name);
  bool DeleteKey(WideView path);

  // Both create the destination, a full path, and go on past whatever fails, but then return false. An expandable
  // string arrives as a plain one; multi-strings and unknown types are left out on purpose.
  bool CopyValuesTo(WideView destination);
  // Skips the destination itself and everything at or below `excluded`, a full path or empty.
  bool CopyTree(WideView destination, WideView excluded);

  // Volatile areas.

  // With a root given, `path` is relative to it. With kNone it is the path below the hive `rootName`, and `root`
  // receives the root in whose area it lies.
  VolatilePathClass ClassifyVolatilePath(WideView rootName, WideView path, RegistryRootId& root,
                                         IfMissing ifMissing) const;
  // Empties the area of the user's runtime root and leaves the object closed.
  bool ClearUserVolatileKeys();
  // Waits for the mutex of the area in which the open key lies. It stays held, whichever key the object moves to,
  // until it is unlocked or the object is destroyed.
  bool LockVolatileMutex();
  bool UnlockVolatileMutex() { return volatileMutex_.Unlock(); }

  // The same on any handle.

  static bool FlushKeyHandle(const RegistryHandle& handle) { return handle.Exists(); }
  static bool ValueExistsIn(const RegistryHandle& handle, WideView name);
  static bool SubKeyCountOf(const RegistryHandle& handle, uint32_t& count);
  static bool ValueCountOf(const RegistryHandle& handle, uint32_t& count);
  // These two append to the list. A value name of more than 1023 characters is left out and makes the result false.
  static bool EnumSubKeys(const RegistryHandle& handle, WideStringList& names);
  static bool EnumValues(const RegistryHandle& handle, WideStringList& names);
  // `type` stays as it is for a missing value. An unknown type is kUnknown and false.
  static bool QueryValueTypeOf(const RegistryHandle& handle, WideView name, RegistryValueType& type);
  // `type` and `size` go in as what is expected and the room, and come out as what was found. Asking for kBinary
  // writes a trace line to the standard output.
  static bool QueryValueOf(const RegistryHandle& handle, WideView name, RegistryValueType& type, void* data,
                           int64_t& size, bool& moreData);
  bool SetValueOf(const RegistryHandle& handle, WideView name, RegistryValueType type, std::span<const uint8_t> data);
  bool DeleteValueOf(const RegistryHandle& handle, WideView name) { return NoteChange(handle.DeleteValue(name)); }
  bool DeleteSubKeyOf(const RegistryHandle& parent, WideView name) { return NoteChange(parent.DeleteSubKey(name)); }

 private:
  struct CopyExclusions;

  bool OpenAt(const std::optional<RegistryLocation>& location, IfMissing ifMissing);
  std::optional<RegistryHandle> OpenOrCreate(IfMissing ifMissing, KeyAccess access);
  static bool CloseHandle(std::optional<RegistryHandle>& handle);
  // Another object with the same access flags; closed if the key cannot be opened.
  std::unique_ptr<RegistryKey> OpenTemporary(WideView fullPath, IfMissing ifMissing) const;
  WideString FullPathOf(WideView subKey) const { return GetFullPath() + L"\\" + subKey; }
  bool ResolveRelativePath(std::wstring_view expression);
  bool ReturnTo(const WideString& path);
  KeyLifetime LifetimeOfNewKeys() const;
  bool NoteChange(bool changed);

  // An idle object holds its key for reading only.
  template <typename Change>
  bool WhileWritable(const Change& change) {
    if (!Reopen(KeyAccess::kWrite) || !key_) return false;
    const bool changed = change(*key_);
    return Reopen(KeyAccess::kRead) && changed;
  }

  bool MayWriteValues() const;
  template <typename Stored, typename Number>
  bool ReadNumber(WideView name, Number& out);

  bool DeleteContents();
  bool CopyValue(const WideString& name, RegistryKey& destination);
  bool CopyTreeExcept(const WideString& destination, const CopyExclusions& exclusions);

  bool PrepareVolatilePath(WideView rootName, WideView path, RegistryRootId root, IfMissing ifMissing);
  bool CreateVolatileKey(WideView path, RegistryRootId root, IfMissing ifMissing);
  void RecordValueCreator(WideView name);

  bool rtxMode_;
  std::optional<Hive> rootKey_;
  std::optional<RegistryHandle> key_;
  bool dirty_ = false;
  WideString path_;
  uint32_t accessFlags_ = 0;
  std::unique_ptr<RegistryKey> markerKey_;                // the area that this object created
  VolatileKind pendingMarkerKind_ = VolatileKind::kNone;  // its kind, until the object's first write
  VolatileKind volatileKind_ = VolatileKind::kNone;       // of the area in which the open key lies
  std::vector<uint8_t> valueData_;
  NamedMutex volatileMutex_;
};

}  // namespace kov::pat
