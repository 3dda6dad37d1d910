#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "config/registry/registry_key.h"
#include "config/table/config_blob.h"
#include "config/table/declared_keys.h"
#include "config/table/records.h"

namespace kov::pat {

// The library family's configuration: sections of keys with one 32-bit value each, mirrored from the registry key
// "Controls" below the machine's runtime root. Names compare without case, and a search returns the first match. An
// index or cursor that points at nothing gives false, null or the default. A table is for one thread at a time.
class RegControl {
 public:
  static constexpr int kNoSection = -1;

  // Declares every key and loads the values that the registry has, on request also those that nobody declared.
  explicit RegControl(bool acceptUndeclaredKeys = false);
  // Takes the blob's values, all as modified, and does not read the registry. A damaged blob gives no value at all.
  RegControl(ConfigBlob blob, bool acceptUndeclaredKeys, bool registryEnabled);
  RegControl(const RegControl&) = delete;
  RegControl& operator=(const RegControl&) = delete;

  // The process-wide table. These may be called from any thread, but the table's users take turns by their own means
  // and must be done with it before it is replaced or freed. Instance leaves a table that exists as it is.
  static void Instance(bool acceptUndeclaredKeys);
  static RegControl* ProcessInstance();
  static RegControl* CreateInstanceFromBlob(ConfigBlob blob, bool acceptUndeclaredKeys, bool registryEnabled);
  static void FreeInstance();

  // Whether something has changed since the last successful save.
  bool IsDirty() const { return dirty_; }
  // "ShowRegControlAssert" as last loaded; true until then.
  bool ShowAssert() const { return showAssert_; }

  // Sections. Their names become registry keys, so a name that IsKeyName refuses is refused here.

  int SectionCount() const { return static_cast<int>(sections_.Count()); }
  // Whether the index is that of a declared section, whatever the table holds now.
  static bool IsValidSectionIndex(uint32_t section) { return section < kDeclaredSectionCount; }
  SectionRecord* SectionAt(int section) { return Holds(section) ? &sections_[section] : nullptr; }
  bool GetSectionRecord(int section, SectionRecord*& out);
  // The name; empty for an invalid index.
  const WideString& GetSection(int section) const;
  bool GetSectionName(uint32_t section, WideString& out) const;
  bool SetSectionName(int section, WideView name);
  int FindSection(WideView name) const;
  bool FindSectionIndex(WideView name, uint32_t& out) const;
  bool IsSectionActive(WideView name) const;
  // Clears the section's values and has the next save delete its registry key. The section stays in the table.
  bool RemoveSection(int section);

  // Keys.

  bool DeclareKey(int section, WideView name, bool marked);
  KeyRecord* KeyAt(int section, int key) const;
  bool FindKey(int section, WideView name, KeyRecord*& out) const;
  bool KeyExists(int section, WideView name) const { return Find(section, name) != nullptr; }
  bool HasValue(int section, WideView name) const;
  bool IsDeclared(int section, WideView name) const;

  // Signed results are sign-extended. `out` is written only if the key has a value.
  int GetValue(int section, WideView name, int defaultValue) const;
  int64_t GetValue(int section, WideView name, int64_t defaultValue) const;
  bool GetValue(int section, WideView name, uint32_t* out) const;
  bool GetValue(int section, WideView name, int64_t* out) const;

  // Never adds a key.
  bool SetValue(int section, WideView name, uint32_t value, bool modified);
  // True only if the key was added: replacing the value of a known key gives false.
  bool SetOrAddValue(int section, WideView name, uint32_t value, bool modifiedIfAdded);
  // SetOrAddValue in the section of that name, which is appended if it is missing or removed. `section` gets its index.
  bool AddKey(WideView sectionName, WideView name, uint32_t value, int& section, bool modifiedIfAdded);
  bool ClearValue(int section, WideView name);

  // The two cursors, which loading, saving and RemoveSection move too. A step past the end gives false and stays on
  // the last entry. NextSection rewinds the key cursor and AdvanceSection does not.

  void RewindSections() { sectionCursor_ = keyCursor_ = 0; }
  void RewindKeys() { keyCursor_ = 0; }
  void ResetSectionCursor() { sectionCursor_ = 0; }
  void ResetKeyCursor() { RewindKeys(); }
  void SetSectionCursor(int section) { sectionCursor_ = section; }
  int& SectionCursorRef() { return sectionCursor_; }
  int& KeyCursorRef() { return keyCursor_; }
  bool NextSection();
  bool AdvanceSection();
  bool NextKey();
  SectionRecord* CurrentSection() { return SectionAt(sectionCursor_); }
  const WideString& CurrentSectionName() const { return GetSection(sectionCursor_); }
  KeyRecord* CurrentKey() const { return KeyAt(sectionCursor_, keyCursor_); }
  // Returns whether the key has a value, and writes `value` only then.
  bool CurrentKeyInfo(WideString& name, uint32_t& value, bool& marked, bool& declared, bool& modified) const;

  // Loading. A registry without "Controls" is no failure. A value that is no dword is one, but the load goes on.

  // Leaves no section at all.
  void Clear();
  // Leaves the declared sections and keys, without values.
  void DeclareAll();
  void DeclareAndLoad() { DeclareAndLoadAfresh(); }
  // With the registry disabled, this empties the table and fails.
  bool Reload();
  bool LoadDeclared();
  // Also takes undeclared values and sections. Any value read makes the table dirty.
  bool LoadAll();
  // Puts `key` on "Controls", or leaves it closed.
  static bool OpenRegistryLocation(RegistryKey& key, IfMissing ifMissing);

  // Saving. Values are written only where RegistryKey's write rule allows it.

  // After a failure the table stays dirty. Keys stay modified, so every later save writes them again.
  bool SaveModified();
  // Deletes every sub-key of "Controls" and leaves the table as it is.
  static bool DeleteRegistrySections();

  uint32_t BlobSize() const;
  // Returns the number of bytes written: BlobSize, or 0 if they do not fit.
  uint32_t WriteBlob(std::span<uint8_t> buffer) const;

 private:
  bool Holds(int section) const { return section >= 0 && section < SectionCount(); }
  int KeyCount(int section) const { return Holds(section) ? static_cast<int>(sections_[section].keys.Count()) : 0; }
  KeyRecord* Find(int section, WideView name) const;
  std::vector<uint8_t> MakeBlob() const;

  // Both move the cursors, visit every entry whatever the visits return, and return whether all returned true.
  template <typename Visit>
  bool WalkSections(const Visit& visit);
  template <typename Visit>
  bool WalkKeys(const Visit& visit);

  bool DeclareAndLoadAfresh();
  bool ReadDword(RegistryKey& key, const WideString& name, uint32_t& value);
  bool LoadDeclaredValues(RegistryKey& key);
  template <typename Store>
  bool LoadEveryValue(RegistryKey& key, const Store& store);
  bool LoadKnownSection(RegistryKey& key);
  bool LoadUnknownSection(RegistryKey& key, const WideString& sectionName);
  bool SaveSection(RegistryKey& key, SectionRecord& section);

  std::deque<KeyRecord> keyRecords_;  // a deque, because the sections point into it
  DynArray<SectionRecord> sections_;
  int sectionCursor_ = 0;
  int keyCursor_ = 0;
  bool dirty_ = false;
  bool acceptUndeclaredKeys_;
  bool registryEnabled_ = true;
  bool showAssert_ = true;
};

}  // namespace kov::pat
