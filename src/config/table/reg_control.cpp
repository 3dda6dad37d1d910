// RegControl: the table in memory.
#include "config/table/reg_control.h"

#include <algorithm>

namespace kov::pat {
namespace {

bool StepCursor(int& cursor, int count) {
  const int64_t next = int64_t{cursor} + 1;
  cursor = static_cast<int>(std::clamp<int64_t>(next, 0, std::max(count - 1, 0)));
  return next >= 0 && next < count;
}

}  // namespace

RegControl::RegControl(bool acceptUndeclaredKeys) : acceptUndeclaredKeys_(acceptUndeclaredKeys) { DeclareAndLoad(); }

RegControl::RegControl(ConfigBlob blob, bool acceptUndeclaredKeys, bool registryEnabled)
    : acceptUndeclaredKeys_(acceptUndeclaredKeys), registryEnabled_(registryEnabled) {
  DeclareAll();
  for (const BlobSection& section : DecodeBlob(blob).value_or(std::vector<BlobSection>())) {
    int index = kNoSection;
    for (const BlobKey& key : section.keys) {
      if (!key.name.empty()) AddKey(section.name, key.name, key.value, index, true);
    }
  }
}

void RegControl::Clear() {
  sections_.Clear();
  keyRecords_.clear();
}

void RegControl::DeclareAll() {
  Clear();
  sections_.Resize(kDeclaredSectionCount);
  for (int section = 0; section < kDeclaredSectionCount; ++section) {
    const DeclaredSection& declared = ConfigSectionTable()[section];
    SetSectionName(section, declared.name);
    for (const DeclaredKey& key : declared.keys) DeclareKey(section, key.name, key.marked);
  }
  dirty_ = false;
}

bool RegControl::GetSectionRecord(int section, SectionRecord*& out) {
  out = SectionAt(section);
  return out != nullptr;
}

const WideString& RegControl::GetSection(int section) const {
  static const WideString kNoName;
  return Holds(section) ? sections_[section].name : kNoName;
}

bool RegControl::GetSectionName(uint32_t section, WideString& out) const {
  const auto index = static_cast<int>(section);
  if (Holds(index)) out = GetSection(index);
  return Holds(index);
}

bool RegControl::SetSectionName(int section, WideView name) {
  if (!Holds(section) || !IsKeyName(name)) return false;
  sections_[section].name.Assign(name);
  return true;
}

int RegControl::FindSection(WideView name) const {
  for (int section = 0; section < SectionCount(); ++section) {
    if (sections_[section].name.EqualsNoCase(name)) return section;
  }
  return kNoSection;
}

bool RegControl::FindSectionIndex(WideView name, uint32_t& out) const {
  const int section = FindSection(name);
  out = static_cast<uint32_t>(section);
  return section != kNoSection;
}

bool RegControl::IsSectionActive(WideView name) const {
  const int section = FindSection(name);
  return section != kNoSection && !sections_[section].removed;
}

bool RegControl::RemoveSection(int section) {
  if (!Holds(section)) return false;
  for (const KeyRecord* key : sections_[section].keys) {
    if (key->HasValue()) ClearValue(section, key->Name());
  }
  keyCursor_ = std::max(KeyCount(section) - 1, 0);
  sections_[section].removed = true;
  dirty_ = true;
  return true;
}

bool RegControl::DeclareKey(int section, WideView name, bool marked) {
  if (!Holds(section)) return false;
  sections_[section].keys.Append(&keyRecords_.emplace_back(name, marked, /*declared=*/true));
  return true;
}

KeyRecord* RegControl::KeyAt(int section, int key) const {
  return key >= 0 && key < KeyCount(section) ? sections_[section].keys[key] : nullptr;
}

KeyRecord* RegControl::Find(int section, WideView name) const {
  if (name.empty() || !Holds(section)) return nullptr;
  for (KeyRecord* key : sections_[section].keys) {
    if (key->Name().EqualsNoCase(name)) return key;
  }
  return nullptr;
}

bool RegControl::FindKey(int section, WideView name, KeyRecord*& out) const {
  KeyRecord* key = Find(section, name);
  if (key != nullptr) out = key;
  return key != nullptr;
}

bool RegControl::HasValue(int section, WideView name) const {
  const KeyRecord* key = Find(section, name);
  return key != nullptr && key->HasValue();
}

bool RegControl::IsDeclared(int section, WideView name) const {
  const KeyRecord* key = Find(section, name);
  return key != nullptr && key->IsDeclared();
}

int RegControl::GetValue(int section, WideView name, int defaultValue) const {
  return static_cast<int>(GetValue(section, name, int64_t{defaultValue}));
}

int64_t RegControl::GetValue(int section, WideView name, int64_t defaultValue) const {
  int64_t value = 0;
  return GetValue(section, name, &value) ? value : defaultValue;
}

bool RegControl::GetValue(int section, WideView name, uint32_t* out) const {
  const KeyRecord* key = Find(section, name);
  if (key == nullptr || !key->HasValue()) return false;
  *out = key->Value();
  return true;
}

bool RegControl::GetValue(int section, WideView name, int64_t* out) const {
  uint32_t value = 0;
  if (!GetValue(section, name, &value)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool RegControl::SetValue(int section, WideView name, uint32_t value, bool modified) {
  KeyRecord* key = Find(section, name);
  if (key == nullptr) return false;
  key->SetValue(value, modified);
  dirty_ = true;
  return true;
}

bool RegControl::SetOrAddValue(int section, WideView name, uint32_t value, bool modifiedIfAdded) {
  if (name.empty() || !Holds(section) || SetValue(section, name, value, true)) return false;
  KeyRecord& key = keyRecords_.emplace_back(name, value, /*marked=*/true, /*declared=*/false);
  key.SetModified(modifiedIfAdded);
  sections_[section].keys.Append(&key);
  dirty_ = true;
  return true;
}

bool RegControl::AddKey(WideView sectionName, WideView name, uint32_t value, int& section, bool modifiedIfAdded) {
  if (!IsKeyName(sectionName)) return false;
  if (IsSectionActive(sectionName)) {
    section = FindSection(sectionName);
    return SetOrAddValue(section, name, value, modifiedIfAdded);
  }
  // Either name may be a view of a section's name, and appending relocates the sections.
  const WideString keyName(name);
  SectionRecord added;
  added.name.Assign(sectionName);
  sections_.Append(added);
  section = SectionCount() - 1;
  return SetOrAddValue(section, keyName, value, modifiedIfAdded);
}

bool RegControl::ClearValue(int section, WideView name) {
  KeyRecord* key = Find(section, name);
  if (key == nullptr || !key->HasValue()) return false;
  key->ClearValue();
  dirty_ = true;
  return true;
}

bool RegControl::NextSection() {
  const bool moved = AdvanceSection();
  if (moved) RewindKeys();
  return moved;
}

bool RegControl::AdvanceSection() { return StepCursor(sectionCursor_, SectionCount()); }

bool RegControl::NextKey() { return StepCursor(keyCursor_, KeyCount(sectionCursor_)); }

bool RegControl::CurrentKeyInfo(WideString& name, uint32_t& value, bool& marked, bool& declared, bool& modified) const {
  const KeyRecord* key = CurrentKey();
  if (key == nullptr) return false;
  name = key->Name();
  marked = key->IsStringTyped();
  declared = key->IsDeclared();
  modified = key->Modified();
  if (key->HasValue()) value = key->Value();
  return key->HasValue();
}

std::vector<uint8_t> RegControl::MakeBlob() const {
  std::vector<BlobSection> contents;
  for (const SectionRecord& section : sections_) {
    contents.push_back({std::wstring(section.name.View())});
    for (const KeyRecord* key : section.keys) {
      if (key->HasValue()) contents.back().keys.push_back({std::wstring(key->Name().View()), key->Value()});
    }
  }
  return EncodeBlob(contents);
}

uint32_t RegControl::BlobSize() const { return static_cast<uint32_t>(MakeBlob().size()); }

uint32_t RegControl::WriteBlob(std::span<uint8_t> buffer) const {
  const std::vector<uint8_t> blob = MakeBlob();
  if (blob.size() > buffer.size()) return 0;
  std::copy(blob.begin(), blob.end(), buffer.begin());
  return static_cast<uint32_t>(blob.size());
}

}  // namespace kov::pat
