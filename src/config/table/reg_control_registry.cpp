// RegControl: loading from the registry and saving to it.
#include <algorithm>

#include "config/table/reg_control.h"

namespace kov::pat {
namespace {

constexpr const wchar_t* kControlsKey = L"Controls";
constexpr const wchar_t* kShowAssertKey = L"ShowRegControlAssert";

// The name is tested first, so that one that cannot be a registry key never reaches SubKeyExists.
bool HasSectionKey(const RegistryKey& controls, const WideString& section) {
  return IsKeyName(section.View()) && controls.SubKeyExists(section);
}

// Does the work on a section's key, and comes back to "Controls".
template <typename Work>
bool InSectionKey(RegistryKey& key, const WideString& section, const Work& work) {
  if (!key.OpenRelative(section)) return false;
  const bool done = work();
  // The step back comes first in the expression, so it is also taken when the work failed. With
  // the operands swapped, a failure would leave the key inside the section, and the next section
  // would be looked up there.
  return key.OpenRelative(kParentKeyName) && done;
}

// A modified key without a value stands for a deletion, which needs no registry key to be created.
bool HasValueToWrite(const SectionRecord& section) {
  return std::any_of(section.keys.begin(), section.keys.end(),
                     [](const KeyRecord* key) { return key->Modified() && key->HasValue(); });
}

// A modified record without a value deletes what the registry holds under its name. If nothing is
// there, that counts as saved.
bool SaveKey(RegistryKey& sectionKey, const KeyRecord& record) {
  if (!record.Modified()) return true;
  if (record.HasValue()) return sectionKey.WriteDword(record.Name(), record.Value());
  return !sectionKey.ValueExists(record.Name()) || sectionKey.DeleteValue(record.Name());
}

}  // namespace

template <typename Visit>
bool RegControl::WalkSections(const Visit& visit) {
  bool complete = true;
  RewindSections();
  // The compound assignment evaluates the visit even after an earlier one failed, which && would
  // not do. During a visit sectionCursor_ is the index of the visited section, and WalkKeys and
  // LoadKnownSection depend on that.
  for (bool more = SectionCount() > 0; more; more = NextSection()) complete &= visit(*CurrentSection());
  return complete;
}

template <typename Visit>
bool RegControl::WalkKeys(const Visit& visit) {
  bool complete = true;
  RewindKeys();
  // Walks the section under the section cursor. One without keys has no current key, so nothing is
  // visited and the result is true.
  for (bool more = CurrentKey() != nullptr; more; more = NextKey()) complete &= visit(*CurrentKey());
  return complete;
}

bool RegControl::OpenRegistryLocation(RegistryKey& key, IfMissing ifMissing) {
  return key.OpenLocalMachineRuntime(kControlsKey, ifMissing);
}

bool RegControl::Reload() {
  if (registryEnabled_) return DeclareAndLoadAfresh();
  Clear();
  return false;
}

bool RegControl::DeclareAndLoadAfresh() {
  DeclareAll();
  const bool loaded = acceptUndeclaredKeys_ ? LoadAll() : LoadDeclared();
  // The walks leave the cursors on the last entries, so they are put back to the start.
  RewindSections();
  return loaded;
}

bool RegControl::ReadDword(RegistryKey& key, const WideString& name, uint32_t& value) {
  if (!key.ReadDword(name, value)) return false;
  // The section is not looked at: the value of this name that is read last decides.
  if (name.EqualsNoCase(kShowAssertKey)) showAssert_ = value != 0;
  return true;
}

bool RegControl::LoadDeclared() {
  const HiveReadScope oneWalk;
  RegistryKey key;
  if (!OpenRegistryLocation(key, IfMissing::kFail)) return true;
  const bool loaded = WalkSections([&](const SectionRecord& section) {
    return !HasSectionKey(key, section.name) ||
           InSectionKey(key, section.name, [&] { return LoadDeclaredValues(key); });
  });
  // Close stands first so that it also runs after a failed load.
  return key.Close() && loaded;
}

bool RegControl::LoadDeclaredValues(RegistryKey& key) {
  return WalkKeys([&](KeyRecord& record) {
    // A value that is absent leaves the record as it is and is no failure. One that is there but
    // cannot be read makes the walk's result false.
    if (!key.ValueExists(record.Name())) return true;
    uint32_t value = 0;
    if (!ReadDword(key, record.Name(), value)) return false;
    record.SetValue(value, false);
    return true;
  });
}

bool RegControl::LoadAll() {
  const HiveReadScope oneWalk;
  RegistryKey key;
  if (!OpenRegistryLocation(key, IfMissing::kFail)) return true;
  // Two passes: first the sections that the table knows, then the sub-keys that are not active
  // sections. The second may append sections, which is why it runs over a list of names and not
  // over the table.
  bool loaded = WalkSections([&](const SectionRecord& section) {
    return !HasSectionKey(key, section.name) || InSectionKey(key, section.name, [&] { return LoadKnownSection(key); });
  });

  WideStringList names;
  if (!key.EnumSubKeys(names)) return false;
  for (const WideString& name : names) {
    if (!IsSectionActive(name)) loaded &= InSectionKey(key, name, [&] { return LoadUnknownSection(key, name); });
  }
  return key.Close() && loaded;
}

template <typename Store>
bool RegControl::LoadEveryValue(RegistryKey& key, const Store& store) {
  WideStringList names;
  if (!key.EnumValues(names)) return false;
  bool loaded = true;
  for (const WideString& name : names) {
    uint32_t value = 0;
    const bool read = ReadDword(key, name, value);
    if (read) store(name, value);
    // A value with an empty name is still handed to the store, but makes the result false.
    loaded &= read && !name.IsEmpty();
  }
  return loaded;
}

bool RegControl::LoadKnownSection(RegistryKey& key) {
  return LoadEveryValue(key, [&](const WideString& name, uint32_t value) {
    // SetValue refuses a name that the section lacks, and only then is the key added. Either way
    // it is passed as unmodified, since the registry already holds it.
    if (!SetValue(sectionCursor_, name, value, false)) SetOrAddValue(sectionCursor_, name, value, false);
  });
}

// The section is appended with its first value. Its keys count as modified.
bool RegControl::LoadUnknownSection(RegistryKey& key, const WideString& sectionName) {
  // Stays kNoSection until AddKey fills it in at the first value read, so a sub-key without
  // readable values adds no section.
  int section = kNoSection;
  return LoadEveryValue(key, [&](const WideString& name, uint32_t value) {
    if (section == kNoSection) {
      AddKey(sectionName, name, value, section, true);
    } else {
      SetOrAddValue(section, name, value, true);
    }
  });
}

bool RegControl::SaveModified() {
  if (!registryEnabled_) return false;
  if (!dirty_) return true;
  HiveWriteBatch oneRewrite;
  RegistryKey key;
  if (!OpenRegistryLocation(key, IfMissing::kCreate)) return false;
  const bool saved = WalkSections([&](SectionRecord& section) { return SaveSection(key, section); });
  // The chain stops at the first failure: Commit is reached only if every section was saved and
  // the flush succeeded. Otherwise dirty_ stays true and the next save tries again.
  dirty_ = !(saved && key.Flush() && oneRewrite.Commit() && key.Close());
  return !dirty_;
}

// A removed section is deleted first, so that values that were set in it afterwards survive.
bool RegControl::SaveSection(RegistryKey& key, SectionRecord& section) {
  if (section.removed && HasSectionKey(key, section.name)) {
    if (!key.DeleteKey(section.name)) return false;
    // Cleared only once the key is gone, so a failed deletion is tried again by the next save.
    section.removed = false;
  }
  if (!HasSectionKey(key, section.name)) {
    // Asked before the name is checked, so a section with nothing to write cannot fail the save
    // because of its name.
    if (!HasValueToWrite(section)) return true;
    if (!IsKeyName(section.name.View()) || !key.Create(section.name)) return false;
    section.removed = false;
  }
  return InSectionKey(key, section.name,
                      [&] { return WalkKeys([&](const KeyRecord& record) { return SaveKey(key, record); }); });
}

bool RegControl::DeleteRegistrySections() {
  RegistryKey key;
  WideStringList names;
  // Without "Controls" the result is false. The names are listed before the first deletion, and
  // the first one that fails ends the work.
  return OpenRegistryLocation(key, IfMissing::kFail) && key.EnumSubKeys(names) &&
         std::all_of(names.begin(), names.end(), [&](const WideString& name) { return key.DeleteKey(name); });
}

}  // namespace kov::pat
